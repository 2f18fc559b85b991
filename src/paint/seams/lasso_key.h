#pragma once
// The lasso key: the virtual key with which the user last chose the lasso (command 35874) or the
// lasso fill (35877) through a key binding, 0 when none. While it is held a polygon lasso stays
// open, and its release closes the lasso. The application's key handling notes every key down
// whose binding it found; until the application exists this is the store.

int lasso_key();
void set_lasso_key(int key);
// A key down whose binding is the command: the key becomes the lasso key when the command
// chooses one of the lassos; other commands leave it.
void note_key_binding_for_lasso(int key, int command);
