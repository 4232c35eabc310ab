/*
 * Implements the velmora-build command line. parse turns the argument list into Options and
 * refuses unknown flags, and flags given without the flag they belong to. run then carries out the
 * actions in a fixed order: state file, profile, saved profile, printed state, site, upload,
 * promotion. Input that can be bad is checked before anything is written or sent: the connect-to
 * entries, the promotion form, the upload password and form. One net::Settings, built from the
 * --connect-to entries, is handed to the site lookup, the upload and the promotion alike. Exit
 * status 2 means bad usage or bad input, 1 a failure while writing or publishing, and 0 success.
 */
#include "cli/BuildCommand.h"

#include "base/FileUtil.h"
#include "cli/PublishCommands.h"
#include "generator/CreateSite.h"
#include "generator/PageStyle.h"
#include "model/Cp1252.h"
#include "model/StateJson.h"
#include "net/HostKeys.h"
#include "net/NetSettings.h"
#include "profile/ProfileFile.h"
#include "publish/Probe.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace velmora {
namespace {

// Printed on out by --help. The order of actions and the exit statuses it states are the ones run
// and runBuildCommand produce, so a change to either is to be mirrored here.
constexpr const char* kUsage =
    "usage: velmora-build [--state FILE.json] [--profile FILE.dat] [--save-profile FILE.dat]\n"
    "                     [--print-state] [--out DIR] [--connect-to HOST:PORT:HOST2:PORT2]...\n"
    "                     [--upload SERVER --user NAME --dir DEST [--hosting-client] [--from DIR]\n"
    "                      [--password-file FILE] [--trust-host-key SHA256:...]]\n"
    "                     [--promote [--promote-form FILE.json] [--indexnow]]\n"
    "\n"
    "Fills a site record, writes the site as the wizard's CREATE does, and publishes it.\n"
    "  --state FILE.json      fill the record from a state file (a relative picturePath in it\n"
    "                         is taken from the state file's folder)\n"
    "  --profile FILE.dat     load a profile file over the record\n"
    "  --save-profile FILE.dat  save the record's texts as a profile file\n"
    "  --print-state          print the record as JSON\n"
    "  --out DIR              write the site into DIR (created if missing) instead of ~/VelmoraP\n"
    "  --connect-to H:P:H2:P2 send connections for H:P to H2:P2 instead (repeatable; an empty H\n"
    "                         matches every host, so \":80:127.0.0.1:8080\" sends all web traffic there)\n"
    "  --upload SERVER        send the site as the Upload button does. SERVER is what the server box\n"
    "                         takes: ftps://host[:port] (FTP over TLS, the certificate verified;\n"
    "                         implicit TLS on port 990, else explicit),\n"
    "                         sftp://host[:port], ftp://host[:port] or a bare host[:port] (plain\n"
    "                         FTP; passive mode where active mode cannot work). With\n"
    "    --user NAME          this user name (empty: anonymous)\n"
    "    --dir DEST           into this destination directory (the file names are joined to it)\n"
    "    --hosting-client     also send the sales slip, to DEST/shop/saleslip.html\n"
    "    --from DIR           from DIR instead of the --out folder (or ~/VelmoraP)\n"
    "    --password-file FILE read the password from the first line of FILE, which only its\n"
    "                         owner may read (mode 0600)\n"
    "                         Otherwise the password comes from VELMORA_FTP_PASSWORD or, on a\n"
    "                         terminal, from a prompt that does not echo; never from the command\n"
    "                         line. VELMORA_CA_FILE names a PEM file of certificate authorities\n"
    "                         to trust for ftps:// (and --indexnow) instead of the system's.\n"
    "    --trust-host-key SHA256:...  for sftp://, the fingerprint of the server's key when it is\n"
    "                         not known yet (compare it with the one your web host publishes);\n"
    "                         the key is then remembered. Without it, an unknown key stops the\n"
    "                         upload and the message shows its fingerprint; a changed key always\n"
    "                         stops it. Known keys: $XDG_DATA_HOME/velmora/known_hosts\n"
    "                         (~/.local/share/velmora/known_hosts). With sftp:// and an empty\n"
    "                         password, the ssh-agent and ~/.ssh/id_ed25519 or id_rsa log in.\n"
    "  --promote              submit the site as the Promotion Links dialog does, with the dialog's\n"
    "                         texts; write result.html into the current directory (not opened).\n"
    "                         The promotion's services are stand-ins under reserved example\n"
    "                         names: one that no --connect-to entry redirects is not asked at\n"
    "                         all (not even its name is looked up) and its row says so.\n"
    "    --promote-form FILE.json  texts instead of the dialog's: an object with any of formName,\n"
    "                         formEmail, formUrl, formTitle, formDescription, formKeyword1,\n"
    "                         formKeyword2, formKeyword3 (strings)\n"
    "    --indexnow           also tell the search engines of IndexNow (Bing, Yandex, Seznam,\n"
    "                         Naver, Yep) about the site's pages: one HTTPS request to\n"
    "                         api.indexnow.org with the addresses of the site folder's (--from,\n"
    "                         --out or ~/VelmoraP) sitemap.xml and its key. Upload the site first: the\n"
    "                         engines check the key file on it. Nothing is sent without it.\n"
    "                         With a sitemap.xml in the site folder (--from or --out), the output\n"
    "                         and result.html also say how to add it in Google Search Console.\n"
    "Actions run in this order: state, profile, save-profile, print-state, the site, upload,\n"
    "promote. The site is written when --out is given, or when none of --save-profile,\n"
    "--print-state, --upload and --promote is.\n"
    "For a hosting customer the secure-server lookup saves the site's reply as test.txt in the\n"
    "current directory, replacing a file of that name.\n"
    "Exit status: 0 done, 1 a file could not be written, the secure server was not found, the\n"
    "upload was not successful, an internet failure ended the promotion, result.html could not be\n"
    "written, no service took the submission or IndexNow did not take the pages, 2 bad usage, a bad\n"
    "state file or a bad promotion form.\n";

// A state file larger than this is refused rather than read (a real one is a few kilobytes).
constexpr std::size_t kMaxStateBytes = 64u << 20;

// Each optional string is set only when its flag was given, even with an empty value, so `--user
// ""` counts as a given user. A repeated single-valued flag keeps its last value, while
// --connect-to collects every value in order. parse fills the struct and run only reads it.
struct Options {
    std::optional<std::string> state;
    std::optional<std::string> profile;
    std::optional<std::string> saveProfile;
    bool printState = false;
    std::optional<std::string> out;
    std::vector<std::string> connectTo;
    std::optional<std::string> upload;
    std::optional<std::string> user;
    std::optional<std::string> dir;
    bool hostingClient = false;
    std::optional<std::string> from;
    std::optional<std::string> passwordFile;
    std::optional<std::string> trustHostKey;
    bool promote = false;
    std::optional<std::string> promoteForm;
    bool indexNow = false;
    bool help = false;
};

// Thrown only by parse and caught only in runBuildCommand, which prefixes the program name and
// returns exit status 2.
struct UsageError {
    std::string message;
};

// Walks the arguments once and then checks the combinations. Any problem throws UsageError, so run
// never sees half-checked options.
Options parse(const std::vector<std::string>& args)
{
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument as this flag's value and advances i past it, so the loop does
        // not read the value again. For `--out` as the last argument, i + 1 equals args.size() and
        // the flag is reported as needing a value. A value that itself begins with -- is taken as
        // it stands.
        const auto value = [&]() -> std::string {
            if (i + 1 >= args.size())
                throw UsageError{arg + " needs a value"};
            return args[++i];
        };
        // --help is only recorded here, and parsing goes on. `--help --bogus` is therefore a usage
        // error and not help.
        if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--state")
            options.state = value();
        else if (arg == "--profile")
            options.profile = value();
        else if (arg == "--save-profile")
            options.saveProfile = value();
        else if (arg == "--print-state")
            options.printState = true;
        else if (arg == "--out")
            options.out = value();
        else if (arg == "--connect-to")
            options.connectTo.push_back(value());
        else if (arg == "--upload")
            options.upload = value();
        else if (arg == "--user")
            options.user = value();
        else if (arg == "--dir")
            options.dir = value();
        else if (arg == "--hosting-client")
            options.hostingClient = true;
        else if (arg == "--from")
            options.from = value();
        else if (arg == "--password-file")
            options.passwordFile = value();
        else if (arg == "--trust-host-key")
            options.trustHostKey = value();
        else if (arg == "--promote")
            options.promote = true;
        else if (arg == "--promote-form")
            options.promoteForm = value();
        else if (arg == "--indexnow")
            options.indexNow = true;
        else
            throw UsageError{"unknown argument " + arg + " (see --help)"};
    }
    // The combination checks run after the loop, so the order of flags does not matter: `--dir d
    // --upload s --user u` passes just as the usual order does.
    if (options.upload && (!options.user || !options.dir))
        throw UsageError{"--upload needs --user and --dir"};
    // Upload-only flags given without --upload are refused rather than silently ignored.
    if (!options.upload && (options.user || options.dir || options.hostingClient || options.passwordFile))
        throw UsageError{"--user, --dir, --hosting-client and --password-file go with --upload"};
    // --from names the folder that both the upload and IndexNow read, so it needs at least one of
    // them.
    if (options.from && !options.upload && !options.indexNow)
        throw UsageError{"--from goes with --upload or --indexnow"};
    if (options.trustHostKey && !options.upload)
        throw UsageError{"--trust-host-key goes with --upload"};
    // The fingerprint's form is checked here, before any connection is made, so a mistyped key is
    // a usage error (status 2) and not an upload failure.
    if (options.trustHostKey && !isHostKeyFingerprint(*options.trustHostKey))
        throw UsageError{"--trust-host-key takes a key's fingerprint as ssh-keygen -l shows it, "
                         "such as SHA256:FlzH4hdnG+UWZPmiN8K5NeZk/J0FfQou/25Poc1I25c"};
    if (options.promoteForm && !options.promote)
        throw UsageError{"--promote-form goes with --promote"};
    // IndexNow runs inside the promotion step, so it needs --promote.
    if (options.indexNow && !options.promote)
        throw UsageError{"--indexnow goes with --promote"};
    return options;
}

// Reads the state file into the record. Returns 0 or the exit status of a bad state file.
int applyStateFile(SiteProfile& profile, const std::string& path, std::ostream& err)
{
    // The read stops at kMaxStateBytes. Two error codes get their own message (a file too large, a
    // folder), and every other failure shows the reason the read gave. All of them are status 2.
    const FileContent json = readWholeFile(path, kMaxStateBytes);
    if (json.error == EFBIG) {
        // kMaxStateBytes >> 20 turns 64u << 20 bytes back into the figure 64 for the message.
        err << "velmora-build: state file " << path << " is larger than " << (kMaxStateBytes >> 20) << " MiB\n";
        return 2;
    }
    if (json.error == EISDIR) {
        err << "velmora-build: state file " << path << " is a folder, not a file\n";
        return 2;
    }
    if (!json.ok()) {
        err << "velmora-build: cannot read state file " << path << ": " << json.reason() << "\n";
        return 2;
    }
    // Malformed or unfitting JSON arrives as StateError. run returns at once on any nonzero
    // status, so a record that failed here is never used.
    try {
        applyStateJson(profile, json.bytes);
    } catch (const StateError& e) {
        err << "velmora-build: " << path << ": " << e.what() << "\n";
        return 2;
    }
    return 0;
}

// Output that could not be written (a full disk, a closed pipe) is a failure, not a success.
int checkWritten(std::ostream& out, std::ostream& err)
{
    // The flush pushes buffered text to the stream now, so a full disk or a closed pipe shows in
    // the stream state here and not only at exit.
    out.flush();
    if (out)
        return 0;
    // errno is copied at once, before writing to err can change it. When it is 0, no system reason
    // is known and a plain "write error" is printed.
    const int error = errno;
    err << "velmora-build: cannot write the output: " << (error ? std::strerror(error) : "write error") << "\n";
    return 1;
}

// Writes the site into `folder` (created if missing), reading a relative picture path from
// `pictureBase`; for a hosting customer the secure-server lookup runs first and leaves its
// record in `workFolder`. Returns 0 or the exit status.
int generateSite(const SiteProfile& profile, const std::filesystem::path& folder,
                 const std::filesystem::path& pictureBase, const std::filesystem::path& workFolder,
                 const net::Settings& network, std::ostream& err)
{
    SiteFolders folders;
    folders.outputFolder = folder;
    folders.productPictureBase = pictureBase;
    // Phone-ready pages come with a sitemap, robots.txt and the IndexNow key file.
    folders.searchFiles = profile.modernPages;
    std::error_code error;
    // The error_code overload reports a failure instead of throwing. A folder that already exists
    // is not an error.
    std::filesystem::create_directories(folders.outputFolder, error);
    if (error) {
        err << "velmora-build: cannot create the output folder " << folders.outputFolder.string() << ": "
            << error.message() << "\n";
        return 1;
    }
    ProbeResult lookup;
    // Only a hosting customer's site needs the secure host, so only then is the site's host looked
    // up over the network. Otherwise lookup stays default-constructed and CreateSite gets its
    // empty secureHost.
    if (profile.hostingCustomer)
        lookup = probe(std::string(siteHost(profile.siteUrl)), workFolder, network);
    PageStyle pageStyle;
    // CreateSite does not stop at a file it cannot write. It records each one in failures, and
    // every one is listed below before the status is taken from report.ok().
    CreateReport report = CreateSite(profile, lookup.secureHost, folders, pageStyle);
    // The lookup's warning is put into the report so that it is printed with the site's other
    // notes.
    report.lookupWarning = lookup.warning();
    if (!report.failures.empty()) {
        err << "velmora-build: the site in " << folders.outputFolder.string() << " is incomplete:\n";
        for (const FileFailure& failure : report.failures)
            err << "  " << failure.file.string() << ": " << failure.reason << "\n";
    }
    if (!report.lookupWarning.empty())
        err << "velmora-build: " << report.lookupWarning << "\n";
    if (!report.searchNote.empty())
        err << "velmora-build: " << cp1252::toUtf8(report.searchNote) << "\n";
    return report.ok() ? 0 : 1;
}

int run(const Options& options, std::ostream& out, std::ostream& err)
{
    // Help ends the run before any other flag is acted on. Its status only tells whether the text
    // could be written.
    if (options.help) {
        out << kUsage;
        return checkWritten(out, err);
    }
    // Before anything can touch the network: the connect-to table of the internet layer.
    for (const std::string& entry : options.connectTo) {
        // All entries are validated before any is added. A single bad entry therefore ends the run
        // with status 2 before the network is configured or used.
        if (!net::isValidConnectTo(entry)) {
            err << "velmora-build: --connect-to " << entry << ": expected HOST:PORT:HOST2:PORT2 with numeric ports\n";
            return 2;
        }
    }
    net::Settings network;
    for (const std::string& entry : options.connectTo)
        network.addConnectTo(entry);
    // The working files (the lookup's test.txt, the promotion's result.html) go into the current
    // directory; when it cannot be named, relative names still reach it.
    std::error_code noCurrentDirectory;
    // With the error_code overload a failure does not throw, and workFolder is then an empty path.
    const std::filesystem::path workFolder = std::filesystem::current_path(noCurrentDirectory);

    // Checked before anything is written or sent, so bad input loses nothing.
    std::optional<PromotionForm> promotion;
    if (options.promote) {
        try {
            // Without --promote-form, the dialog's initial texts are used. readPromotionForm
            // reports every problem as std::invalid_argument, which becomes status 2 here.
            promotion = options.promoteForm ? readPromotionForm(*options.promoteForm) : initialPromotionForm();
        } catch (const std::invalid_argument& e) {
            err << "velmora-build: " << e.what() << "\n";
            return 2;
        }
    }
    const std::filesystem::path outputFolder =
        options.out ? std::filesystem::path(*options.out) : OutputDir::standardFolder();
    // The upload reads --from when it is given. Otherwise it reads the folder the site is written
    // to: --out, or the standard folder.
    const std::filesystem::path uploadFolder = options.from ? std::filesystem::path(*options.from) : outputFolder;
    // The promotion looks at a site folder only when one is named or IndexNow needs one.
    const std::filesystem::path promoteFolder =
        options.from || options.out || options.indexNow ? uploadFolder : std::filesystem::path();
    std::optional<UploadForm> upload;
    if (options.upload) {
        const UploadCommand command{*options.upload, *options.user, *options.dir, options.hostingClient,
                                    options.passwordFile};
        std::string why;
        // uploadPassword may prompt on the terminal. When no password comes back, or
        // makeUploadForm refuses the texts, upload stays empty and why holds the reason for the
        // status-2 exit.
        if (const std::optional<std::string> password = uploadPassword(command, err, why))
            upload = makeUploadForm(command, *password, why);
        if (!upload) {
            err << "velmora-build: " << why << "\n";
            return 2;
        }
    }

    SiteProfile profile;
    // A relative picturePath of the state file names a picture beside it, wherever the command
    // is started from; one that a profile brings is taken from the current directory.
    std::filesystem::path pictureBase;
    // The state file is applied first, so a later --profile loads over its values.
    if (options.state) {
        if (const int status = applyStateFile(profile, *options.state, err))
            return status;
        // For a bare name such as state.json, parent_path is empty, so a relative picture is then
        // read from the current directory.
        pictureBase = std::filesystem::path(*options.state).parent_path();
    }

    try {
        if (options.profile) {
            // If the profile changes picturePath, the picture no longer comes from the state file,
            // so its folder stops being the base. If the text stays the same, the state file's
            // folder still applies.
            const std::string statePicture = profile.picturePath;
            loadProfile(profile, *options.profile);
            if (profile.picturePath != statePicture)
                pictureBase.clear();
        }
        // The saved file holds the record as it stands after both the state file and the profile
        // were applied.
        if (options.saveProfile)
            saveProfile(profile, *options.saveProfile);
    } catch (const ProfileError& e) {
        // A profile that cannot be loaded or saved is status 1, unlike a bad state file, which is
        // status 2.
        err << "velmora-build: " << e.what() << "\n";
        return 1;
    }

    if (options.printState) {
        // If the JSON cannot be written, the run stops before the site, the upload or the
        // promotion.
        out << stateToJson(profile);
        if (const int status = checkWritten(out, err))
            return status;
    }

    // Example: with only --upload, the site is not regenerated and the existing folder is sent.
    // Adding --out writes the site into that folder first, and that folder is then uploaded unless
    // --from names another.
    const bool generate =
        options.out || !(options.saveProfile || options.printState || options.upload || options.promote);
    if (generate) {
        if (const int status = generateSite(profile, outputFolder, pictureBase, workFolder, network, err))
            return status;
    }
    if (upload) {
        // An empty trusted key means that no fingerprint was given on the command line.
        const int status = runUpload(*upload, uploadFolder, network, out, err, options.trustHostKey.value_or(""));
        // A failed upload keeps its own status and skips the promotion. A write error on the
        // report lines alone turns a success into status 1.
        if (const int written = checkWritten(out, err); status == 0 && written != 0)
            return written;
        if (status != 0)
            return status;
    }
    if (promotion) {
        // The promotion runs last, and its status is the run's result, under the same rule for
        // write errors on out.
        const int status = runPromote(*promotion, workFolder, network, out, err, {promoteFolder, options.indexNow});
        if (const int written = checkWritten(out, err); status == 0 && written != 0)
            return written;
        return status;
    }
    return 0;
}

} // namespace

// Parse errors become status 2, with the message on err. Nothing touches the disk or the network
// before parsing succeeds, and every other status is run's.
int runBuildCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    Options options;
    try {
        options = parse(args);
    } catch (const UsageError& e) {
        err << "velmora-build: " << e.message << "\n";
        return 2;
    }
    return run(options, out, err);
}

} // namespace velmora
