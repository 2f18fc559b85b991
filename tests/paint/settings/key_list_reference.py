#!/usr/bin/env python3
"""The built-in key list as "key.txt" holds it, generated from the command table written out in
prose (group: id "name" [binding] (hold); ...), printed as UTF-8 lines.

  key_list_reference.py
"""
import re

TABLE = """
Files and pages: 0x8201 "新規作成..." [Ctrl + N]; 0x8202 "開く..." [Ctrl + O]; 0x8203 "保存" [Ctrl + S]; 0x8204 "名前を付けて保存..." [Ctrl + Shift + S]; 0x8212 "次のページ" [Ctrl + PageDown]; 0x8213 "前のページ" [Ctrl + PageUp]; 0x8D80 "スタート"; 0x8D81 "レイアウト"; 0x8211 "環境設定" [Ctrl + K]; 0x8208 "閉じる" [Ctrl + W]; 0x8220 "終了".
Edit and selection: 0x8301 "取り消し" [Ctrl + Z]; 0x8302 "やり直し" [Ctrl + Shift + Z]; 0x8312 "切り取り" [Ctrl + X]; 0x8311 "コピー" [Ctrl + C]; 0x8326 "コピー 透明度付き"; 0x8313 "貼り付け" [Ctrl + V]; 0x8325 "貼り付け 透明度付き"; 0x8314 "消去" [Delete]; 0x8324 "変形 拡大縮小回転"; 0x8601 "すべて選択" [Ctrl + A]; 0x8602 "選択解除" [Ctrl + D]; 0x8603 "選択範囲を反転" [Ctrl + Shift + I]; 0x830A "塗りつぶし" [Ctrl + F]; 0x8613 "選択範囲表示" [Ctrl + H]; 0x8610 "選択範囲を拡張"; 0x8611 "選択範囲を縮小"; 0x8630 "選択範囲を拡張1pixel"; 0x8631 "選択範囲を縮小1pixel".
Brush size and eyedropper: 0x9012 "ブラシサイズ 縮小" [[]; 0x9011 "ブラシサイズ 拡大" []]; 0x9022 "スポイト スクリーン" [@]; 0x9029 "スポイト アクティブレイヤ" [Ctrl + @]; 0x9018 "スポイト 背景色 スクリーン"; 0x9019 "スポイト 背景色 アクティブレイヤ".
Panels and layouts: 0x8D07 "ブラシセット表示切り替え" [F4]; 0x8D01 "ブラシ表示切り替え" [F5]; 0x8D03 "色表示切り替え" [F6]; 0x8D02 "レイヤー表示切り替え" [F7]; 0x8D04 "ナビゲーター表示切り替え" [F8]; 0x8D06 "ツールパネル表示切り替え" [Tab]; 0x8D11 "custom1表示切り替え"; 0x8D12 "custom2表示切り替え"; 0x8D13 "custom3表示切り替え"; 0x8D14 "custom4表示切り替え"; 0x8D21 "key設定表示"; 0x8D31 to 0x8D36 "レイアウト保存1" to "レイアウト保存6"; 0x8D41 to 0x8D46 "レイアウト読み込み1" to "レイアウト読み込み6"; 0x8B03 "新規タブ"; 0x8B05 "新規タブ2".
View: 0x8B30 "スクロール ←" [←]; 0x8B31 "スクロール →" [→]; 0x8B32 "スクロール ↑" [↑]; 0x8B33 "スクロール ↓" [↓]; 0x8318, 0x8319, 0x8316, 0x8317 (empty names) [Ctrl + ←], [Ctrl + →], [Ctrl + ↑], [Ctrl + ↓]; 0x8B12 "ズームイン" [PageUp]; 0x8B13 "ズームアウト" [PageDown]; 0x8B18 "カーソルを中心にズームイン"; 0x8B19 "カーソルを中心にズームアウト"; 0x8B28 "カーソルを中心に左右反転"; 0x8B29 "カーソルを中心に上下反転"; 0x8B48 "カーソルを中心に180°回転"; 0x8B14 "等倍" [num1] (hold); 0x8B41 "回転 CCW" [/]; 0x8B40 "回転 CW" [＼]; 0x8B43 "回転 大 CCW" [Shift + /]; 0x8B42 "回転 大 CW" [Shift + ＼]; 0x8B45 "カーソルを中心に回転 CCW"; 0x8B44 "カーソルを中心に回転 CW"; 0x8B47 "カーソルを中心に回転 大 CCW"; 0x8B46 "カーソルを中心に回転 大 CW"; 0x8B15 "全体表示" [Shift + Home] (hold); 0x8B16 "全体表示 0°" [Home] (hold); 0x8B17 "回転リセット" (hold); 0x8B24 "定規" [Ctrl + R]; 0x8B25 "定規 軸変更" [S]; 0x901A "反転コピー 左→右"; 0x901B "反転コピー 右→左"; 0x8B71 to 0x8B76 "保存 消失点1" to "保存 消失点6"; 0x8B61 to 0x8B66 "読み込み 消失点1" to "読み込み 消失点6".
Layers: 0x852A "レイヤー名を変更"; 0x8501 "新規レイヤー" [Ctrl + Shift + N]; 0x8513 "新規レイヤー(1bit)"; 0x8514 "新規レイヤー(8bit)"; 0x8503 "レイヤーを削除"; 0x8516 "レイヤー色変更"; 0x8520 "下のレイヤーとグループ化" [Ctrl + G]; 0x8521 "グループ解除" [Ctrl + Shift + G]; 0x8504 "下のレイヤーと結合" [Ctrl + E]; 0x8552 "乾燥" [A]; 0x8502 "レイヤーを複製" [Ctrl + J]; 0x8517 "フォルダを複製"; 0x8518 "フォルダを複製(表示レイヤーのみ)"; 0x8538 "現在のレイヤーのみ表示" [N]; 0x8570 "編集 レイヤーマスク"; 0x8571 "レイヤーマスクを選択範囲にコピー"; 0x8572 "選択範囲をレイヤーマスクにコピー"; 0x8573 "レイヤーマスクを選択範囲に追加"; 0x8574 "レイヤーマスクを選択範囲から削除"; 0x8575 "選択範囲をレイヤーマスクに追加"; 0x8576 "選択範囲をレイヤーマスクから削除"; 0x8580 "通常レイヤーに変換"; 0x8581 "1bitレイヤーに変換"; 0x8582 "8bitレイヤーに変換"; 0x8553 "レイヤーを上に移動"; 0x8554 "レイヤーを下に移動"; 0x8551 "上のレイヤー"; 0x8550 "下のレイヤー"; 0x853C "レイヤー透明度保護ON/OFF"; 0x850A "レイヤー消去" [Backspace].
Tools: 0x8C01 "ブラシツール" [B]; 0x8C02 "消しゴムツール" [E]; 0x8C03 "選択ブラシツール" [C]; 0x8C04 "選択消しゴムツール" [Q]; 0x8C10 "スポイトツール" [I]; 0x8C20 "バケツツール" [K]; 0x8C21 "自動選択ツール" [W]; 0x8C22 "投げ縄ツール" [L]; 0x8C25 "投げ縄塗りつぶしツール"; 0x8C24 "グラデーションツール"; 0x8C23 "矩形選択ツール" [M]; 0x8CA1 "ブラシ フリーハンド" [Shift + F]; 0x8CA2 "ブラシ 直線" [Shift + L]; 0x8CA3 "ブラシ 連続直線"; 0x8CA5 "ブラシ 楕円" [Shift + E]; 0x8CA6 "ブラシ 矩形" [Shift + R]; 0x8C30 "手のひらツール"; 0x8C31 "ズームツール"; 0x8C32 "回転ツール" [R]; 0x8C40 "移動ツール"; 0x8C60 "コマ割りガイドツール".
Colours, canvas and brushes: 0x9021 "描画色・背景色切り替え" [X] (hold); 0x9023 "描画色を黒・背景色を白に変更" [D]; 0x9050 "透明色切り替え" (hold); 0x9051 "前景色 背景色 リンク"; 0x8B20 "左右反転" [H] (hold); 0x8B21 "上下反転" [V] (hold); 0x8B22 "キャンバス アンチエイリアス ON/OFF" [Shift + A]; 0x8B26 "キャンバス 高画質 ON/OFF"; 0x8B27 "キャンバス 高画質2 ON/OFF"; 0x8B23 "次のビュー"; 0x8B50 "回転対称 中心"; 0x8B51 "左右対称 軸"; 0x8B52 "カーソルの位置を回転対称の中心に設定"; 0x8B53 "カーソルの位置を左右対称の軸に設定"; 0x909A "STブラシのバッファをクリア"; 0x9031 to 0x9039 "ブラシ濃度10%" to "ブラシ濃度90%" (tens); 0x9040 "ブラシ濃度100%"; 0x905A "ベクター 自動選択解除ON/OFF" [Ctrl + Shift + V]; 0x906A "左右対称".
"""


def entries():
    for line in TABLE.strip().splitlines():
        body = line.split(": ", 1)[1].rstrip(".")
        for item in body.split("; "):
            item = item.strip().rstrip(".")
            m = re.match(r'^(0x[0-9A-F]+) to (0x[0-9A-F]+) "(.*?)" to "(.*?)"( \(tens\))?$', item)
            if m:
                first, last = int(m[1], 16), int(m[2], 16)
                base = re.match(r"^(.*?)(\d+)(\D*)$", m[3])
                for i, ident in enumerate(range(first, last + 1)):
                    number = int(base[2]) + (i * 10 if m[5] else i)
                    yield ident, "%s%d%s" % (base[1], number, base[3]), ""
                continue
            if "(empty names)" in item:
                continue  # never written
            m = re.match(r'^(0x[0-9A-F]+) "(.*?)"(?: \[(.*)\])?( \(hold\))?$', item)
            yield int(m[1], 16), m[2], m[3] or ""


for ident, name, binding in entries():
    print("%d %s" % (ident - 0x8000, name) + (" {%s} " % binding if binding else ""))
