#pragma once
// Area app/base, the bottom of the application: the user-interface texts, the program's folders,
// the idle interfaces (idle handlers, timed objects, application messages) and the paint-at-once
// window. It may use the libraries below the application only.
//
// The user-interface language and the texts built from a Japanese and English pair.
#include <string>

#include <QString>

// 1 picks the Japanese member of every text pair, 0 the English one; main sets it to 1.
extern unsigned char ui_language_japanese;
// A second flag that picks the English titles of plug-in panels; nothing in the program sets it.
extern unsigned char interface_language_english;

namespace paint {

// The member of the pair (both written in UTF-8) that the language picks, as code page 932.
std::string ui_text(const char* japanese, const char* english);
// The same member as a Qt string.
QString qt_text(const char* japanese, const char* english);

// Text between the program's code page 932 strings and the user interface's Qt strings.
QString from_program(const std::string& text);
std::string to_program(const QString& text);
// Text a person typed as a name, in code page 932 with '?' for a character it lacks.
std::string to_program_name(const QString& text);
// The folder of a file a file dialog chose (a system path), as Qt reports it ("/" separators),
// in code page 932: the form in which the dialogs remember their folders.
std::string chosen_folder(const QString& file);

}  // namespace paint
