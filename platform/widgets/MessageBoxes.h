// The modal message boxes of the platform: the system's message box and the
// dialog behind ShowMessage. Tests replace the showing with a hook that
// records what would have been shown.
#pragma once

#include <functional>
#include <string>
#include <vector>

enum class TMsgIcon { None, Error, Warning, Information, Question };

struct TMessageBoxRequest {
    std::string Caption;
    std::string Text;
    TMsgIcon Icon = TMsgIcon::None;
    std::vector<std::string> Buttons;
    // Centred on the screen rather than wherever the system places it.
    bool ScreenCentred = false;
};

// Called instead of showing a box; it returns when the box would have been
// closed. Returns the hook it replaces (none: boxes are shown).
using TMessageBoxHook = std::function<void(const TMessageBoxRequest& request)>;
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook);

// Shows the box modally and returns when the operator closes it.
void ShowMessageBox(const TMessageBoxRequest& request);

// The platform's ShowMessage: the application title as caption, no icon,
// one button "OK", centred on the screen.
void ShowMessage(const std::string& text);
