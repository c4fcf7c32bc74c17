// The window's controls over Qt widgets: label, edit, button and speed
// button. Each is a component owned by its form and shown inside the
// form's client area at the position it is given.
#pragma once

#include "Component.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QAbstractButton;
class QPushButton;
class QToolButton;

using TNotifyEvent = std::function<void(TComponent* Sender)>;

class TControl : public TComponent {
public:
    ~TControl() override;

    QWidget* Widget() const { return widget_; }

    // Places the control in a form's client area.
    void SetParent(QWidget* clientArea);

    // Position relative to the parent's client area, in pixels.
    void SetBounds(int left, int top, int width, int height);
    int Left() const { return widget_->x(); }
    int Top() const { return widget_->y(); }
    int Width() const { return widget_->width(); }
    int Height() const { return widget_->height(); }

    // The place in the form's tab order; -1: not a tab stop.
    int TabOrder = -1;

protected:
    TControl(TComponent* owner, QWidget* widget);

private:
    QPointer<QWidget> widget_;
};

// Sized to its caption in the font it is drawn with (the platform's
// AutoSize): the designed size holds for the designed face only, and a
// stand-in face must not cut the caption off.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);
    std::string Caption() const;
    void SetCaption(const std::string& caption);

    bool AutoSize = true;
    // Fits the size to the caption, the position staying.
    void AdjustBounds();

private:
    QLabel* label_;
};

// No length limit; any text.
class TEdit : public TControl {
public:
    explicit TEdit(TComponent* owner);
    std::string Text() const;
    void SetText(const std::string& text);
    QLineEdit* LineEdit() const { return edit_; }

private:
    QLineEdit* edit_;
};

// What both kinds of button share: a caption and a click.
class TButtonControl : public TControl {
public:
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    void Click();

    TNotifyEvent OnClick;

protected:
    TButtonControl(TComponent* owner, QAbstractButton* button);

private:
    QAbstractButton* button_;
};

// A push button that is neither the default nor the cancel button: Enter
// and Space click it only while it has the focus.
class TButton : public TButtonControl {
public:
    explicit TButton(TComponent* owner);
};

// A button that never takes the focus and is no tab stop.
class TSpeedButton : public TButtonControl {
public:
    explicit TSpeedButton(TComponent* owner);
};
