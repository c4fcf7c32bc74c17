// Records the message boxes that would have been shown, for as long as it
// lives.
#pragma once

#include "MessageBoxes.h"

#include <vector>

class MessageBoxRecorder {
public:
    MessageBoxRecorder()
    {
        previous_ = SetMessageBoxHook([this](const TMessageBoxRequest& request) {
            boxes.push_back(request);
            if (onShow) onShow(request);
        });
    }
    ~MessageBoxRecorder() { SetMessageBoxHook(previous_); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<TMessageBoxRequest> boxes;
    // Runs while the box would be up.
    std::function<void(const TMessageBoxRequest&)> onShow;

private:
    TMessageBoxHook previous_;
};
