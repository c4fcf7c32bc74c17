// The controls and the form: positions, texts, focus, the form's outer
// size and its scroll bars, closing, and the open-file dialog.
#include "Controls.h"
#include "Forms.h"
#include "OpenDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
// Builds a small form in code and checks it from both sides: through the form's and controls' own
// members, and through the Qt widgets beneath them. The constructor places a button, an edit and a
// speed button in the client area and then runs DoCreate. Tests that need a window call Show
// before they look at geometry, focus or scroll bars. The edit and open-dialog tests need no form,
// and the dialog is answered by a hook.
class TestForm : public TForm {
public:
    explicit TestForm(TComponent* owner) : TForm(owner)
    {
        SetBounds(602, 233, 513, 522);
        button = new TButton(this);
        // The parent is the client area and not the window, so positions count from the client
        // area's corner and stay the same when the form scrolls.
        button->SetParent(ClientArea());
        button->SetBounds(384, 64, 75, 25);
        button->TabOrder = 0;
        edit = new TEdit(this);
        edit->SetParent(ClientArea());
        edit->SetBounds(16, 24, 121, 21);
        edit->TabOrder = 1;
        speed = new TSpeedButton(this);
        speed->SetParent(ClientArea());
        speed->SetBounds(353, 63, 23, 22);
        // Has to be set before DoCreate, or the event would find no handler and created would stay
        // 0.
        OnCreate = [this](TComponent*) { ++created; };
        DoCreate();
    }
    // The controls get this form as their owner, and nothing in the tests deletes them.
    TButton* button;
    TEdit* edit;
    TSpeedButton* speed;
    int created = 0;
};
} // namespace

TEST(ControlsTest, AFormHasItsOuterBoundsAndItsControlsTheirPlaces)
{
    TestForm form(nullptr);
    form.Show();
    EXPECT_EQ(form.created, 1);
    EXPECT_EQ(form.Left(), 602);
    EXPECT_EQ(form.Top(), 233);
    EXPECT_EQ(form.Width(), 513);
    EXPECT_EQ(form.Height(), 522);
    EXPECT_EQ(form.edit->Widget()->geometry(), QRect(16, 24, 121, 21));
    EXPECT_EQ(form.edit->Widget()->parentWidget(), form.ClientArea());
}

TEST(ControlsTest, MadeSmallerTheFormScrollsAndItsControlsKeepTheirPlace)
{
    TestForm form(nullptr);
    form.Show();
    auto* scroll = form.Window()->findChild<QScrollArea*>();
    // Ends the test if there is no scroll area, since the pointer is used right after.
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());

    // The button reaches from 384 to 459 across and from 64 to 89 down, so 200 by 50 is too small
    // both ways and both bars are needed.
    form.Window()->resize(200, 50);
    QApplication::processEvents();
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_EQ(form.button->Widget()->geometry(), QRect(384, 64, 75, 25));

    // Larger than the original 513 by 522, so the content fits again.
    form.Window()->resize(800, 700);
    QApplication::processEvents();
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_EQ(form.button->Widget()->geometry(), QRect(384, 64, 75, 25));
}

TEST(ControlsTest, FocusStartsOnTheFirstTabStopAndSpeedButtonsNeverTakeIt)
{
    TestForm form(nullptr);
    form.Show();
    QApplication::setActiveWindow(form.Window());
    EXPECT_EQ(form.Window()->focusWidget(), form.button->Widget());
    EXPECT_EQ(form.button->Widget()->nextInFocusChain(), form.edit->Widget());

    int clicks = 0;
    form.speed->OnClick = [&](TComponent*) { ++clicks; };
    // The click must be counted and yet leave the focus on the ordinary button, which the NoFocus
    // policy checked below brings about.
    QTest::mouseClick(form.speed->Widget(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(form.Window()->focusWidget(), form.button->Widget());
    EXPECT_EQ(form.speed->Widget()->focusPolicy(), Qt::NoFocus);
}

TEST(ControlsTest, AFocusedButtonClicksOnEnterAndSpaceButIsNoDefault)
{
    TestForm form(nullptr);
    int clicks = 0;
    form.button->OnClick = [&](TComponent*) { ++clicks; };
    form.Show();
    QApplication::setActiveWindow(form.Window());
    auto* button = static_cast<QPushButton*>(form.button->Widget());
    // With both flags off, Enter clicks this button only when the key goes to the button itself.
    // That is why the same key sent to the edit leaves the count at 2.
    EXPECT_FALSE(button->isDefault());
    EXPECT_FALSE(button->autoDefault());
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks, 2);
    // From the field, Enter clicks nothing.
    QTest::keyClick(form.edit->Widget(), Qt::Key_Return);
    EXPECT_EQ(clicks, 2);
}

TEST(ControlsTest, AnEditTakesAnyTextOfAnyLength)
{
    TEdit edit(nullptr);
    // Well past the 32767 characters a QLineEdit takes by default, with one byte outside ASCII at
    // the end to check the conversion both ways.
    std::string text(100000, 'p');
    text += "\xE7";
    edit.SetText(text);
    EXPECT_EQ(edit.Text(), text);
}

TEST(ControlsTest, ClosingAsksOnCloseAndCaNoneKeepsTheWindowOpen)
{
    TestForm form(nullptr);
    form.Show();
    std::vector<TCloseAction> received;
    TCloseAction answer = TCloseAction::caNone;
    form.OnClose = [&](TComponent*, TCloseAction& action) {
        // Recorded before the answer overwrites it, so the list holds what the form proposed. It
        // is caHide both times: the caNone given to the first close is not carried into the
        // second.
        received.push_back(action);
        action = answer;
    };
    form.Close();
    EXPECT_TRUE(form.Visible());
    answer = TCloseAction::caHide;
    form.Close();
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(received, (std::vector<TCloseAction>{TCloseAction::caHide, TCloseAction::caHide}));
}

TEST(ControlsTest, TheOpenDialogOffersItsLastPathAndKeepsItOnCancel)
{
    std::vector<TOpenDialogRequest> requests;
    // Held by reference in the hook, so changing it here changes the next reply. An empty optional
    // stands for a cancelled dialog.
    std::optional<std::string> answer = "/dados/BANCO.FDB";
    auto previous = SetOpenDialogHook([&](const TOpenDialogRequest& request) {
        requests.push_back(request);
        return answer;
    });
    TOpenDialog dialog(nullptr);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, "/dados/BANCO.FDB");
    answer = std::nullopt;
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, "/dados/BANCO.FDB");
    // Put back before the assertion below, which could leave the test early and keep a hook that
    // refers to this function's locals.
    SetOpenDialogHook(previous);

    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].FileName, "");
    EXPECT_EQ(requests[1].FileName, "/dados/BANCO.FDB");
    EXPECT_EQ(requests[1].Title, "");
    EXPECT_EQ(requests[1].Filter, "");
}
