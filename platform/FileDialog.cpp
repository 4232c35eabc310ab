/*
 * Shows Qt's own open and save dialogs behind a test seam: each request is first recorded in
 * shownFileDialogs, and an answer armed by setNextFileAnswer is returned once in place of the
 * dialog. openFileName and saveFileName both go through ask, which differs between them only in
 * accept mode, file mode and the overwrite prompt. clearFileDialogSeam disarms the answer and
 * empties the record.
 */
#include "platform/FileDialog.h"

#include <QFile>
#include <QFileDialog>

namespace velmora::platform {

namespace {

// Outer optional: armed or not; inner: the answer (nothing = cancelled).
std::optional<std::optional<std::filesystem::path>>& nextFileAnswer()
{
    static std::optional<std::optional<std::filesystem::path>> answer;
    return answer;
}

QString qtPath(const std::filesystem::path& path)
{
    // The path's native bytes go through the local file name encoding; encodeName reverses this
    // for the chosen file.
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

std::optional<std::filesystem::path> ask(QWidget* owner, bool save, const FileDialogOptions& options)
{
    shownFileDialogs().push_back({save, options});
    if (nextFileAnswer()) {
        // Moved out and then reset, so an armed answer serves exactly one dialog and the next call
        // shows a real one.
        std::optional<std::filesystem::path> answer = std::move(*nextFileAnswer());
        nextFileAnswer().reset();
        return answer;
    }

    // Opened in the start folder, not moved there from the current directory: the dialog's Back
    // has nowhere to go.
    QFileDialog dialog(owner, {}, options.startFolder.empty() ? QString() : qtPath(options.startFolder));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save && !options.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!options.filter.empty())
        dialog.setNameFilter(QString::fromStdString(options.filter));
    // An accepted dialog with no selected file counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Only the first selected file is returned.
    return std::filesystem::path(QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString());
}

} // namespace

std::optional<std::filesystem::path> openFileName(QWidget* owner, const FileDialogOptions& options)
{
    return ask(owner, false, options);
}

std::optional<std::filesystem::path> saveFileName(QWidget* owner, const FileDialogOptions& options)
{
    return ask(owner, true, options);
}

void setNextFileAnswer(std::optional<std::filesystem::path> answer) { nextFileAnswer().emplace(std::move(answer)); }

std::vector<ShownFileDialog>& shownFileDialogs()
{
    static std::vector<ShownFileDialog> shown;
    return shown;
}

void clearFileDialogSeam()
{
    nextFileAnswer().reset();
    shownFileDialogs().clear();
}

} // namespace velmora::platform
