#pragma once

// Why a connection or a transfer failed, whichever library said so. FTP and FTPS (libcurl's
// codes) and SFTP (the SFTP connection's own events) are both sorted into one FailureKind, and
// each kind's words for the user are kept here, once.

#include <string>
#include <string_view>

namespace velmora::net {

enum class FailureKind {
    Cancelled,    // the user's Cancel
    TimedOut,     // the server stopped answering, or never answered
    HostNotFound, // no server of that name
    Refused,      // the server took no connection
    LoginDenied,  // the server refused the user name, the password or the keys
    HostKey,      // the SSH server's host key was not accepted
    Certificate,  // the server's TLS certificate was not accepted
    Tls,          // the secure connection (TLS) could not be made
    Other,        // the connection failed some other way, or broke off
};

// libcurl's code (a CURLcode) as a kind.
FailureKind classifyCurl(int code);

// The libcurl code that stands for a kind where the failure has none of its own (SFTP), so that
// CInternetException and PutResult carry one kind of number whatever the protocol.
int curlCodeOf(FailureKind kind);

// A refused certificate or host key: a security stop that trying again cannot mend.
bool isSecurityStop(FailureKind kind);

// How a message that a connection could not be made begins ("The server refused the login");
// for Cancelled, the whole message.
std::string_view connectWording(FailureKind kind);

// Why a file of a run that has stopped was not sent ("the upload was cancelled"): for the kinds
// that end a run (Cancelled, TimedOut); empty for the others.
std::string_view stopWording(FailureKind kind);

// Why a connection could not be made, whole: the kind's words, then the server's own answer
// (`reply`) where it gave one, else `detail` (control characters shown as \xNN), else libcurl's
// description of `code`. A cancelled connection is only the kind's words.
std::string connectFailure(FailureKind kind, int code, const std::string& reply, const char* detail);

} // namespace velmora::net
