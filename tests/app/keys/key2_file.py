#!/usr/bin/env python3
"""An independent reader and writer of the key-binding file "key2.dat".

  key2_file.py check PATH    prints "version N records M", then the keys whose tenth flag is
                             false as "table:key" pairs (tables in file order), one line
  key2_file.py write PATH [KEY TOOL]
                             writes a version-2 file of default records where Ctrl + B is an
                             active temporary binding that selects tool 3; with KEY (a letter)
                             and TOOL also an active binding of the key alone selecting the tool
"""
import struct
import sys

TABLES = ["none", "shift", "ctrl", "fifth", "alt"]  # the order of the file
HEAD = struct.Struct("<10B4d2B2di6B")


def read_string(data, pos):
    (n,) = struct.unpack_from("<i", data, pos)
    pos += 4
    if n < 0 or pos + n > len(data):
        raise ValueError("bad string length")
    return data[pos:pos + n], pos + n


def read(path):
    data = open(path, "rb").read()
    (version,) = struct.unpack_from("<i", data, 0)
    pos = 4
    records = []
    for _ in range(len(TABLES) * 256):
        fields = HEAD.unpack_from(data, pos)
        pos += HEAD.size
        strings = []
        for _ in range(4):
            text, pos = read_string(data, pos)
            strings.append(text)
        ints = struct.unpack_from("<ii", data, pos)
        pos += 8
        transparent = 0
        if version >= 2:
            transparent = data[pos]
            pos += 1
        records.append((fields, strings, ints, transparent))
    if pos != len(data):
        raise ValueError("trailing bytes")
    return version, records


def record(active=0, temp=0, use_tool=0, tool=2, spare10=1):
    flags = [active, temp, 0, 0, use_tool, 0, 0, 0, 0, spare10]
    out = HEAD.pack(*flags, 0.0, 0.0, 0.0, 0.0, 0, 0, 0.0, 0.0, tool, 0, 0, 0, 0, 0, 0)
    out += struct.pack("<i", 0) * 4 + struct.pack("<ii", 0, 0) + b"\x00"
    return out


def main():
    command, path = sys.argv[1], sys.argv[2]
    if command == "check":
        version, records = read(path)
        off = ["%s:%d" % (TABLES[i // 256], i % 256) for i, r in enumerate(records) if r[0][9] == 0]
        print("version %d records %d" % (version, len(records)))
        print(" ".join(off))
    elif command == "write":
        plain_key, plain_tool = (ord(sys.argv[3]), int(sys.argv[4])) if len(sys.argv) > 4 else (-1, 2)
        out = struct.pack("<i", 2)
        for table in TABLES:
            for key in range(256):
                if table == "ctrl" and key == ord("B"):
                    out += record(active=1, temp=1, use_tool=1, tool=3)
                elif table == "none" and key == plain_key:
                    out += record(active=1, use_tool=1, tool=plain_tool, spare10=0 if chr(key) in "TRVCEFWDG" else 1)
                else:
                    out += record(spare10=0 if table == "none" and chr(key) in "TRVCEFWDG" else 1)
        open(path, "wb").write(out)


if __name__ == "__main__":
    main()
