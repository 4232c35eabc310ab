/*
 * Checks showMessage from platform/MessageBox in two ways: with the seam answering, and with a
 * real QMessageBox driven by whenModal. setNextAnswer answers just one call, while shownMessages
 * keeps every call in order with its text, caption, icon and buttons. The fixture clears the seam
 * around each test, so the record counts start at zero.
 */
#include "platform/MessageBox.h"

#include "platform/tests/ModalDriver.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace velmora::platform {
namespace {

class MessageBoxTest : public testing::Test {
protected:
    void SetUp() override { clearMessageSeam(); }
    void TearDown() override { clearMessageSeam(); }
};

TEST_F(MessageBoxTest, SeamAnswersTheNextBoxOnlyAndRecordsEveryBox)
{
    setNextAnswer(MessageAnswer::No);
    EXPECT_EQ(showMessage(nullptr, "Replace it?", "Save Profile", MessageIcon::Question, MessageButtons::YesNo),
              MessageAnswer::No);
    setNextAnswer(MessageAnswer::Ok);
    // No caption, icon or buttons are given here, so the defaults are checked: the caption becomes
    // the program file's name and the icon MessageIcon::None.
    EXPECT_EQ(showMessage(nullptr, "caf\xE9"), MessageAnswer::Ok);
    ASSERT_EQ(shownMessages().size(), 2u);
    EXPECT_EQ(shownMessages()[0].text, "Replace it?");
    EXPECT_EQ(shownMessages()[0].caption, "Save Profile");
    EXPECT_EQ(shownMessages()[0].icon, MessageIcon::Question);
    EXPECT_EQ(shownMessages()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(shownMessages()[1].caption, "platform_tests"); // the program file's name
    EXPECT_EQ(shownMessages()[1].icon, MessageIcon::None);

    // The seam is used up: the third box is really shown.
    auto seen = test::whenModal([](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(box, nullptr);
        // Clicking the real box's Ok button is what makes showMessage return MessageAnswer::Ok.
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(showMessage(nullptr, "third"), MessageAnswer::Ok);
    EXPECT_TRUE(*seen);
}

TEST_F(MessageBoxTest, RealBoxShowsTextCaptionIconAndButtons)
{
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons standard;
    auto seen = test::whenModal([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        standard = box->standardButtons();
        box->button(QMessageBox::Yes)->click();
    });
    const MessageAnswer answer =
        showMessage(nullptr, "Price \x80 5\r\n<b>not bold</b>", {}, MessageIcon::Stop, MessageButtons::YesNoCancel);
    ASSERT_TRUE(*seen);
    EXPECT_EQ(answer, MessageAnswer::Yes);
    EXPECT_EQ(text, QString::fromUtf8("Price \u20AC 5\n<b>not bold</b>"));
    EXPECT_EQ(title, "platform_tests");
    // MessageIcon::Stop is shown as Qt's Critical icon.
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(standard, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

TEST_F(MessageBoxTest, EscapeAnswersCancelOrTheBoxsOnlyWayOut)
{
    struct Case {
        MessageButtons buttons;
        MessageAnswer answer;
    };
    // Escape gives Cancel when the box has a Cancel button. Otherwise it gives the box's only way
    // out: Ok for an Ok box, No for a Yes/No box.
    for (Case c :
         {Case{MessageButtons::Ok, MessageAnswer::Ok}, Case{MessageButtons::OkCancel, MessageAnswer::Cancel},
          Case{MessageButtons::YesNo, MessageAnswer::No}, Case{MessageButtons::YesNoCancel, MessageAnswer::Cancel}}) {
        auto seen = test::whenModal([](QWidget& modal) { QTest::keyClick(&modal, Qt::Key_Escape); });
        // The buttons value is streamed as a number so that a failure names its case.
        EXPECT_EQ(showMessage(nullptr, "Escape", "Box", MessageIcon::Warning, c.buttons), c.answer)
            << static_cast<int>(c.buttons);
        EXPECT_TRUE(*seen);
    }
}

} // namespace
} // namespace velmora::platform
