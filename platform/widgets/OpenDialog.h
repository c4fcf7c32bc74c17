// The open-file dialog. Tests replace the showing with a hook that answers
// in the operator's place.
#pragma once

#include "Component.h"

#include <functional>
#include <optional>
#include <string>

// What the dialog would offer: empty Title is the system's own caption,
// empty Filter lists every file.
struct TOpenDialogRequest {
    std::string Title;
    std::string Filter;
    std::string InitialDir;
    std::string FileName;
};

// The confirmed full path, or none when the operator cancels. Returns the
// hook it replaces (none: the dialog is shown).
using TOpenDialogHook = std::function<std::optional<std::string>(const TOpenDialogRequest& request)>;
TOpenDialogHook SetOpenDialogHook(TOpenDialogHook hook);

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* owner) : TComponent(owner) {}

    std::string Title;
    std::string Filter;
    std::string InitialDir;
    // Offered when the dialog opens; the confirmed full path afterwards. A
    // typed name need not exist.
    std::string FileName;

    // Shows the dialog modally; true when the operator confirms a file.
    bool Execute();
};
