/*
 * Carries out the command's publishing steps: getting the upload password, turning command-line
 * texts into an UploadForm, running the upload and the promotion with one progress line per item
 * on out, and reading a promotion form from JSON. Texts from the command line, the environment and
 * a form file arrive as UTF-8 and are converted into Windows-1252, the record's code page; any
 * text that cannot be converted is refused. Texts going back to the terminal pass through
 * forTerminal, which converts them the other way. The password comes from a private file, from
 * VELMORA_FTP_PASSWORD, or from a prompt with echo off, in that order. runUpload and runPromote
 * turn their reports into exit status 0 or 1.
 */
#include "cli/PublishCommands.h"

#include "base/FileUtil.h"
#include "model/Cp1252.h"
#include "net/InternetLink.h"
#include "publish/PromoteSite.h"
#include "publish/UploadSite.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <tuple>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace velmora {
namespace {

// A promotion form file is a few hundred bytes; anything past this is not one.
constexpr std::size_t kMaxFormBytes = 1u << 20;
// A password file holds one line.
constexpr std::size_t kMaxPasswordFileBytes = 64u << 10;

// A text from the command line, the environment or a form file in the record's code page.
std::optional<std::string> toCodePage(const std::string& utf8) { return cp1252::fromUtf8(utf8); }

// A Windows-1252 text for the terminal: UTF-8, one line break per CR LF.
std::string forTerminal(std::string_view text)
{
    std::string utf8 = cp1252::toUtf8(text);
    // Each CR LF loses its CR. For "a\r\nb" the search finds 1, the CR is erased, and the next
    // search starts at 1, now on the LF, and finds nothing. A lone CR or a lone LF is left as it
    // is.
    for (std::size_t at = 0; (at = utf8.find("\r\n", at)) != std::string::npos;)
        utf8.erase(at, 1);
    return utf8;
}

// The terminal's settings while echo is off, put back by a signal that ends the program too.
termios savedTerminal{};

// Installed for SIGINT and SIGTERM only while echo is off. It puts the saved settings back, resets
// the default action and raises the signal again, so the program still ends as that signal would
// end it, but leaves the terminal echoing.
void restoreTerminalAndDie(int signal)
{
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Echo goes off before the prompt shows, so whatever is typed once the prompt is there is
// neither shown nor thrown away.
std::string readPasswordWithoutEcho(const std::string& prompt, std::ostream& err)
{
    // If the terminal settings cannot be read, echo cannot be switched off, so the line is read as
    // it is typed, after the same prompt.
    if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0) {
        err << prompt << std::flush;
        std::string password;
        std::getline(std::cin, password);
        return password;
    }
    termios quiet = savedTerminal;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // The handlers go in before echo is switched off, so an interrupt at any moment while echo is
    // off puts the terminal back.
    const auto previousInt = std::signal(SIGINT, restoreTerminalAndDie);
    const auto previousTerm = std::signal(SIGTERM, restoreTerminalAndDie);
    // TCSAFLUSH discards input that has not been read yet. Doing this before the prompt is shown
    // means only text typed after the prompt appears is kept.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    err << prompt << std::flush;
    std::string password;
    std::getline(std::cin, password);
    // The terminal is restored before the old handlers return, so a signal arriving between the
    // two steps still finds echo on.
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    // The Enter key was not echoed, so a newline is written to end the prompt's line.
    err << "\n";
    return password;
}

} // namespace

namespace {

// A password file is a secret: a plain file only its owner may read or write.
std::optional<std::string> readPasswordFile(const std::string& path, std::string& why)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        why = "--password-file " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        why = "--password-file " + path + ": not a plain file";
        return std::nullopt;
    }
    // 077 covers every group and other permission bit: mode 0600 or 0400 passes, and 0640 or 0604
    // does not.
    if ((status.st_mode & 077) != 0) {
        why = "--password-file " + path + ": others may read or write it; make it private (chmod 600)";
        return std::nullopt;
    }
    const FileContent content = readWholeFile(path, kMaxPasswordFileBytes);
    if (!content.ok()) {
        why = "--password-file " + path + ": " + content.reason();
        return std::nullopt;
    }
    // Only the first line counts. For "pw\r\nrest", find gives 3, substr keeps "pw\r", and the CR
    // is then dropped. A file without a newline is used whole, and an empty file gives an empty
    // password.
    std::string password = content.bytes.substr(0, content.bytes.find('\n'));
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    return password;
}

} // namespace

std::optional<std::string> uploadPassword(const UploadCommand& command, std::ostream& err, std::string& why)
{
    // A named password file is the only source: if it fails, neither the environment nor a prompt
    // is tried.
    if (command.passwordFile)
        return readPasswordFile(*command.passwordFile, why);
    // A variable set to an empty string still counts as given, so an empty password is used
    // without asking.
    if (const char* password = std::getenv("VELMORA_FTP_PASSWORD"))
        return std::string(password);
    // Without a terminal there is nobody to ask, so the upload is refused with a reason instead of
    // waiting on input.
    if (!isatty(STDIN_FILENO)) {
        why = "--upload needs the FTP password in VELMORA_FTP_PASSWORD (or a terminal to ask it on)";
        return std::nullopt;
    }
    // For SFTP the same text is a key file's passphrase, or empty for the agent and key files.
    const bool sftp = command.server.find("sftp://") != std::string::npos;
    return readPasswordWithoutEcho(
        std::string(sftp ? "SFTP password or key passphrase (empty: your SSH keys)" : "FTP password") + " for " +
            command.user + "@" + command.server + ": ",
        err);
}

std::optional<UploadForm> makeUploadForm(const UploadCommand& command, const std::string& password, std::string& why)
{
    UploadForm form;
    // Each row pairs a label for the message with the typed text and the form field it fills, so
    // one loop converts all four texts and names the first one that fails.
    const std::tuple<const char*, const std::string*, std::string*> texts[] = {
        {"the server", &command.server, &form.server},
        {"the user name", &command.user, &form.user},
        {"the password", &password, &form.password},
        {"the destination directory", &command.destination, &form.destinationDirectory},
    };
    for (const auto& [what, typed, text] : texts) {
        std::optional<std::string> converted = toCodePage(*typed);
        if (!converted) {
            why = std::string("--upload: ") + what + " holds a character the code page (Windows-1252) cannot hold";
            return std::nullopt;
        }
        *text = std::move(*converted);
    }
    // checkUploadForm sees the converted texts. A non-empty answer is its reason for refusing the
    // form.
    form.hostingClient = command.hostingClient;
    if (const std::string problem = checkUploadForm(form); !problem.empty()) {
        why = "--upload: " + problem;
        return std::nullopt;
    }
    return form;
}

int runUpload(const UploadForm& form, const std::filesystem::path& folder, const net::Settings& network,
              std::ostream& out, std::ostream& err, const std::string& trustedHostKey)
{
    UploadSteps steps;
    steps.folder = folder;
    steps.network = network;
    steps.trustedHostKey = trustedHostKey;
    // Called once per file with its outcome, and writes one line on out. The local name is printed
    // as stored, while the remote name and the reason go through forTerminal.
    steps.fileDone = [&out](const UploadedFile& file) {
        const std::string local(file.entry->local);
        switch (file.status) {
        case UploadedFile::Status::Sent:
            out << "sent " << local << " to " << forTerminal(file.remote) << "\n";
            break;
        case UploadedFile::Status::Skipped:
            out << "skipped " << local << ": " << file.reason << "\n";
            break;
        case UploadedFile::Status::Failed:
            out << "failed " << local << " to " << forTerminal(file.remote) << ": " << forTerminal(file.reason) << "\n";
            break;
        }
    };
    ProgressBar bar;
    PublishView view;
    UploadReport report;
    try {
        report = uploadSite(form, bar, view, steps);
    } catch (const CInternetException& e) {
        err << "velmora-build: " << e.description() << "\n";
        return 1;
    }
    const Notice notice = report.notice();
    // The final notice goes to out on success and to err on failure, with status 0 or 1 to match.
    if (report.successful()) {
        out << forTerminal(notice.text) << "\n";
        return 0;
    }
    err << "velmora-build: " << forTerminal(notice.text) << "\n";
    return 1;
}

// Every problem is thrown as std::invalid_argument, which run turns into status 2 before anything
// is sent.
PromotionForm readPromotionForm(const std::filesystem::path& file)
{
    const FileContent content = readWholeFile(file, kMaxFormBytes);
    if (!content.ok())
        throw std::invalid_argument("cannot read the promotion form " + file.string() + ": " + content.reason());
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(content.bytes);
    } catch (const nlohmann::json::parse_error& e) {
        throw std::invalid_argument(file.string() + ": not JSON: " + e.what());
    }
    if (!json.is_object())
        throw std::invalid_argument(file.string() + ": the promotion form must be a JSON object");

    // Starting from the initial form means a key that is left out keeps the dialog's text:
    // `{"formTitle": "Shop"}` changes only the title.
    PromotionForm form = initialPromotionForm();
    const std::pair<const char*, std::string*> keys[] = {
        {"formName", &form.formName},
        {"formEmail", &form.formEmail},
        {"formUrl", &form.formUrl},
        {"formTitle", &form.formTitle},
        {"formDescription", &form.formDescription},
        {"formKeyword1", &form.formKeyword1},
        {"formKeyword2", &form.formKeyword2},
        {"formKeyword3", &form.formKeyword3},
    };
    // Keys must match a table name exactly. An unknown key, a value that is not a string, or a
    // text outside the code page ends the read, so a form is either taken whole or refused.
    for (const auto& [key, value] : json.items()) {
        const std::string& name = key;
        const auto known =
            std::find_if(std::begin(keys), std::end(keys), [&](const auto& k) { return name == k.first; });
        if (known == std::end(keys))
            throw std::invalid_argument(file.string() + ": unknown key \"" + key + "\"");
        if (!value.is_string())
            throw std::invalid_argument(file.string() + ": " + key + " must be a string");
        std::optional<std::string> text = toCodePage(value.get<std::string>());
        if (!text)
            throw std::invalid_argument(file.string() + ": " + key +
                                        " holds a character the code page (Windows-1252) cannot hold");
        *known->second = std::move(*text);
    }
    return form;
}

int runPromote(const PromotionForm& form, const std::filesystem::path& workFolder, const net::Settings& network,
               std::ostream& out, std::ostream& err, const PromoteSearch& site)
{
    PromoteSteps steps;
    steps.workFolder = workFolder;
    steps.network = network;
    steps.siteFolder = site.folder;
    steps.indexNow = site.indexNow;
    // One line per service as it finishes. Rows with standIn set get no status part, and an empty
    // status shows as "no status".
    steps.targetDone = [&out](const TargetOutcome& outcome) {
        out << targetName(*outcome.target) << ": " << outcome.rowText();
        if (!outcome.standIn)
            out << " (" << (outcome.status.empty() ? std::string("no status") : "status " + outcome.status) << ")";
        out << "\n";
    };
    ProgressBar bar;
    PromotionReport report;
    try {
        report = promoteSite(form, bar, PublishView{}, steps);
    } catch (const CInternetException& e) {
        // The promotion stops early on an internet failure, with status 1; the rows gathered so
        // far stay in result.html.
        err << "velmora-build: the promotion stopped: " << e.description() << " (result.html keeps the rows so far)\n";
        return 1;
    }
    // A report that could not be written is status 1, even when every service took the submission.
    if (!report.reportWritten) {
        err << "velmora-build: result.html could not be written: " << report.reportProblem << "\n";
        return 1;
    }
    if (report.indexNow)
        out << "IndexNow: " << report.indexNow->text << "\n";
    if (!report.searchConsole.empty())
        out << report.searchConsole << "\n";
    // With IndexNow on, its acceptance decides the status, and the services' own results are not
    // checked.
    if (report.indexNow && !report.indexNow->accepted) {
        err << "velmora-build: IndexNow did not take the pages (the report is in result.html)\n";
        return 1;
    }
    const auto& outcomes = report.outcomes;
    // Without IndexNow, status 1 comes only when there were rows and none of them succeeded; an
    // empty outcome list counts as done. The message then tells apart the case where every row had
    // standIn set.
    if (!report.indexNow && !outcomes.empty() &&
        std::none_of(outcomes.begin(), outcomes.end(), [](const TargetOutcome& o) { return o.success; })) {
        const bool noneAsked =
            std::all_of(outcomes.begin(), outcomes.end(), [](const TargetOutcome& o) { return o.standIn; });
        err << "velmora-build: "
            << (noneAsked ? "nothing was sent: every service is a stand-in (--connect-to says where a real one is)"
                          : "no service took the submission")
            << " (the report is in result.html)\n";
        return 1;
    }
    out << "The report is in result.html.\n";
    return 0;
}

} // namespace velmora
