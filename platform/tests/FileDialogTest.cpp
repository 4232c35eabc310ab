/*
 * Drives the file dialogs of platform/FileDialog as a user would: whenModal catches the real Qt
 * dialog, chooseName types a name and presses Return, and each test checks what saveFileName or
 * openFileName returned. The fixture clears the seam before and after each test and gives each
 * test a fresh temporary folder. shownFileDialogs records every request in order, including those
 * that setNextFileAnswer answers without showing anything, so its size counts both kinds.
 */
#include "platform/FileDialog.h"

#include "platform/tests/ModalDriver.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace velmora::platform {
namespace {

class FileDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Clearing first keeps records and answers from an earlier test out of this test's size
        // checks.
        clearFileDialogSeam();
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override { clearFileDialogSeam(); }
    // path("") names the temporary folder itself and is passed as the dialog's starting place.
    std::filesystem::path path(const char* name) const
    {
        return std::filesystem::path(folder.path().toStdString()) / name;
    }
    QTemporaryDir folder;
};

// Types a name into the dialog and presses its accept button, as a user does.
void chooseName(QWidget& modal, const QString& name, QString* directory = nullptr)
{
    auto* dialog = qobject_cast<QFileDialog*>(&modal);
    ASSERT_NE(dialog, nullptr);
    // The test reaches into the dialog's widgets by object name, which only works if the dialog is
    // Qt's own widget rather than a native one.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    if (directory)
        *directory = dialog->directory().absolutePath();
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
}

TEST_F(FileDialogTest, SaveStartsInItsFolderAndAddsNoExtension)
{
    QString shownFolder;
    bool canGoBack = true;
    auto seen = test::whenModal([&](QWidget& modal) {
        // Opened there, not moved there from the current directory: Back has nowhere to go.
        if (const auto* back = modal.findChild<QWidget*>(QStringLiteral("backButton")))
            canGoBack = back->isEnabled();
        chooseName(modal, "shop", &shownFolder);
    });
    // The third option is the flag that shownFileDialogs reports back as options.confirmOverwrite.
    const auto chosen = saveFileName(nullptr, {"Data Files (*.dat)", path(""), true});
    ASSERT_TRUE(*seen);
    EXPECT_EQ(shownFolder, folder.path());
    EXPECT_FALSE(canGoBack);
    ASSERT_TRUE(chosen);
    // The accepted name comes back as "shop" without ".dat", even though the filter lists only
    // .dat files.
    EXPECT_EQ(*chosen, path("shop"));
    ASSERT_EQ(shownFileDialogs().size(), 1u);
    EXPECT_TRUE(shownFileDialogs()[0].save);
}

TEST_F(FileDialogTest, ReplacingAFileIsConfirmedAndCancelGivesNothing)
{
    std::ofstream(path("old.dat")) << "kept";
    // Accepting a name that exists brings the question over the dialog; answering No (Escape)
    // goes back to the dialog, which the test then cancels.
    bool asked = false;
    auto seen = test::whenModal([&](QWidget& modal) {
        test::whenModal(
            [&](QWidget& question) {
                asked = qobject_cast<QMessageBox*>(&question) != nullptr;
                QTest::keyClick(&question, Qt::Key_Escape);
            },
            150, [&modal](QWidget& other) { return &other != &modal; });
        chooseName(modal, "old.dat");
        // Answering No leaves the file dialog open, so the test rejects it, and saveFileName then
        // gives nothing.
        EXPECT_TRUE(modal.isVisible());
        qobject_cast<QDialog*>(&modal)->reject();
    });
    const auto chosen = saveFileName(nullptr, {"Data Files (*.dat)", path(""), true});
    EXPECT_TRUE(*seen);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(chosen);
    std::ifstream old(path("old.dat"));
    // The old file still holds "kept", so cancelling wrote nothing over it.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "kept");
}

TEST_F(FileDialogTest, OpenReturnsTheChosenFileAndTheSeamAnswersWithoutShowing)
{
    std::ofstream(path("profile.dat")) << "x";
    auto seen = test::whenModal([](QWidget& modal) { chooseName(modal, "profile.dat"); });
    const auto chosen = openFileName(nullptr, {"Data Files (*.dat)", path(""), true});
    ASSERT_TRUE(*seen);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, path("profile.dat"));

    // The seam answers only the next call: a nullopt answer makes openFileName return nothing
    // without showing a dialog.
    setNextFileAnswer(std::nullopt);
    EXPECT_FALSE(openFileName(nullptr, {}));
    setNextFileAnswer(path("any.dat"));
    EXPECT_EQ(saveFileName(nullptr, {"Data Files (*.dat)", path(""), false}), path("any.dat"));
    // The three records are the dialog that was shown, then the two calls the seam answered.
    ASSERT_EQ(shownFileDialogs().size(), 3u);
    EXPECT_FALSE(shownFileDialogs()[1].save);
    EXPECT_EQ(shownFileDialogs()[2].options.filter, "Data Files (*.dat)");
    EXPECT_FALSE(shownFileDialogs()[2].options.confirmOverwrite);
}

} // namespace
} // namespace velmora::platform
