// The typed-code warning box: caption = the application title, no icon, one OK button,
// centred on the screen.
#pragma once

#include <string>

// Shows the box modally. "\r" in the text is a line break.
void ShowMessageBox(const std::string& messageUtf8);
