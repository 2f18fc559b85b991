#pragma once
// Language of the user-interface text pairs: non-zero picks the English member, zero (the
// start-up value) the Japanese one.
extern unsigned char english_ui;
