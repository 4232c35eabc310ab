#pragma once

// The Upload button's work: the site's files sent by FTP, one login for all of them.

#include "net/NetSettings.h"
#include "publish/PublishView.h"

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// One file of the upload. A page must arrive; a picture (or the stylesheet) absent from the
// folder that no page names belongs to another style or form of the pages (or no product
// picture was chosen) and is skipped, while one that a page names must arrive too.
struct UploadEntry {
    enum class Kind { Page, Picture };
    std::string_view local;        // name in the output folder
    std::string_view remoteSuffix; // joined straight onto the destination directory
    int progressStep;              // bar advance after it; 0 for none
    Kind kind;
    bool hostingClientOnly; // sent only when the hosting-client box is ticked
};

// The files the upload sends, in sending order.
inline constexpr std::array<UploadEntry, 21> uploadList = {{
    {"index.html", "/index.html", 10, UploadEntry::Kind::Page, false},
    {"testimonials.html", "/testimonials.html", 10, UploadEntry::Kind::Page, false},
    {"freq.html", "/freq.html", 10, UploadEntry::Kind::Page, false},
    {"features.html", "/features.html", 10, UploadEntry::Kind::Page, false},
    {"about.html", "/about.html", 10, UploadEntry::Kind::Page, false},
    {"order.html", "/order.html", 10, UploadEntry::Kind::Page, false},
    {"home.gif", "/home.gif", 10, UploadEntry::Kind::Picture, false},
    {"testimonials.gif", "/testimonials.gif", 10, UploadEntry::Kind::Picture, false},
    {"faq.gif", "/faq.gif", 10, UploadEntry::Kind::Picture, false},
    {"features.gif", "/features.gif", 10, UploadEntry::Kind::Picture, false},
    {"about.gif", "/about.gif", 10, UploadEntry::Kind::Picture, false},
    {"order.gif", "/order.gif", 10, UploadEntry::Kind::Picture, false},
    {"mainpic", "/mainpic", 10, UploadEntry::Kind::Picture, false},
    {"ordernow.gif", "/ordernow.gif", 0, UploadEntry::Kind::Picture, false},
    // Set A's About button, which its pages name.
    {"company.gif", "/company.gif", 0, UploadEntry::Kind::Picture, false},
    // The phone-ready pages' stylesheet and sized product picture (one of the four formats).
    {"site.css", "/site.css", 0, UploadEntry::Kind::Picture, false},
    {"mainpic.jpg", "/mainpic.jpg", 0, UploadEntry::Kind::Picture, false},
    {"mainpic.png", "/mainpic.png", 0, UploadEntry::Kind::Picture, false},
    {"mainpic.gif", "/mainpic.gif", 0, UploadEntry::Kind::Picture, false},
    {"mainpic.webp", "/mainpic.webp", 0, UploadEntry::Kind::Picture, false},
    {"saleslip.html", "/shop/saleslip.html", 0, UploadEntry::Kind::Page, true},
}};

// The files for search engines that CREATE writes beside the phone-ready pages, sent after
// uploadList when they are in the output folder (and not missed when they are not). "KEY.txt"
// stands for the IndexNow key file, whose name is the folder's key followed by ".txt".
inline constexpr std::array<UploadEntry, 3> searchFileUploads = {{
    {"sitemap.xml", "/sitemap.xml", 0, UploadEntry::Kind::Page, false},
    {"robots.txt", "/robots.txt", 0, UploadEntry::Kind::Page, false},
    {"KEY.txt", "/KEY.txt", 0, UploadEntry::Kind::Page, false},
}};

// The bar's moves around the files: after the login, after the last file, and the reset that
// comes just before the outcome is shown.
inline constexpr int kUploadStepAfterLogin = 5;
inline constexpr int kUploadStepAtEnd = 10;
inline constexpr ProgressBar kUploadBarAtEnd{1, 150, 1};

inline constexpr std::string_view kUploadAgent = "FTPPUT";
inline constexpr std::string_view kUploadSuccessful = "Upload Successful";
inline constexpr std::string_view kUploadNotContacted =
    "Internet Congestion! The site could not be contacted.  Please try again.";
inline constexpr std::string_view kUploadErrorCaption = "ERROR!";
inline constexpr std::string_view kUploadWentPassive =
    "The files went in passive mode: this computer could not be reached for active mode.";
inline constexpr std::string_view kUploadIncomplete = "Upload Failed!  These files were not sent:";
inline constexpr std::string_view kHostKeyQuestionCaption = "Upload Gateway";

// What the user typed into the Upload Gateway, Windows-1252 bytes as they stand.
struct UploadForm {
    std::string server;
    std::string user;
    std::string password;
    std::string destinationDirectory;
    bool hostingClient = false;
};

// What became of one entry of uploadList.
struct UploadedFile {
    enum class Status { Sent, Skipped, Failed };
    const UploadEntry* entry = nullptr;
    std::filesystem::path local;
    std::string remote;
    Status status = Status::Sent;
    std::string reason; // why it was skipped or failed
};

struct UploadReport {
    bool contacted = false;          // the login went through
    std::string refusal;             // what was typed wrong, found before anything connected
    std::string whyNotContacted;     // the connection's failure, in words for the user
    bool securityRefusal = false;    // ... was a refused certificate or host key, not the network
    bool passive = false;            // active mode failed, so the files went in passive mode
    std::vector<UploadedFile> files; // the entries tried, in order
    bool successful() const;
    // The message box that ends the upload. A refused certificate or host key is shown alone:
    // the congestion text's "Please try again" would invite retrying a security stop.
    Notice notice() const;
};

struct UploadSteps {
    // The folder the files come from: the output folder.
    std::filesystem::path folder;
    // The settings of the upload's internet session.
    net::Settings network;
    // Told about each file once it is done with, within the network work.
    std::function<void(const UploadedFile&)> fileDone;
    // SFTP: the fingerprint ("SHA256:...") of an unknown host key to accept and remember without
    // asking (velmora-build --trust-host-key). Otherwise an unknown key is asked about through
    // the view, or, with nobody to ask, stops the upload with its fingerprint.
    std::string trustedHostKey;
};

// The remote name of an entry: the destination directory and the entry's suffix, joined with
// nothing added or removed.
std::string remoteName(std::string_view destinationDirectory, const UploadEntry& entry);

// What the form holds that no upload can use (a server address that will not do, a control
// character in the user name, password or folder), in a sentence for the user; empty when
// nothing. uploadSite refuses such a form before anything connects.
std::string checkUploadForm(const UploadForm& form);

// Sends uploadList from steps.folder to the form's server (see UploadTarget.h for what the
// server box may hold) and shows the outcome. The bar is
// the dialog's, kept across uploads of one opening. An internet failure from the login on is
// reported in the "could not be contacted" box; one from opening the session is thrown.
UploadReport uploadSite(const UploadForm& form, ProgressBar& bar, const PublishView& view, const UploadSteps& steps);

} // namespace velmora
