#include "net/Failure.h"

#include "net/CurlHandle.h"

#include <array>

namespace velmora::net {
namespace {

struct CurlKind {
    CURLcode code;
    FailureKind kind;
};

// libcurl's codes that say more than "the connection failed".
constexpr std::array<CurlKind, 12> curlKinds = {{
    {CURLE_ABORTED_BY_CALLBACK, FailureKind::Cancelled},
    {CURLE_OPERATION_TIMEDOUT, FailureKind::TimedOut},
    {CURLE_COULDNT_RESOLVE_HOST, FailureKind::HostNotFound},
    {CURLE_COULDNT_CONNECT, FailureKind::Refused},
    {CURLE_LOGIN_DENIED, FailureKind::LoginDenied},
    {CURLE_PEER_FAILED_VERIFICATION, FailureKind::Certificate},
    {CURLE_USE_SSL_FAILED, FailureKind::Tls},
    {CURLE_SSL_CONNECT_ERROR, FailureKind::Tls},
    {CURLE_SSL_CACERT_BADFILE, FailureKind::Tls},
    {CURLE_SSL_CERTPROBLEM, FailureKind::Tls},
    {CURLE_SSL_CIPHER, FailureKind::Tls},
    // What SFTP's "other" failures carry: the SSH layer failed.
    {CURLE_SSH, FailureKind::Other},
}};

struct Wording {
    FailureKind kind;
    std::string_view connect; // how a failed connection's message begins
    std::string_view stop;    // why the files after it were not sent, for kinds that end a run
};

constexpr std::array<Wording, 9> wordings = {{
    {FailureKind::Cancelled, "The upload was cancelled while connecting; nothing was sent.",
     "the upload was cancelled"},
    {FailureKind::TimedOut, "The server did not answer in time", "the server stopped answering"},
    {FailureKind::HostNotFound, "No server of that name could be found", {}},
    {FailureKind::Refused, "The server did not accept a connection", {}},
    {FailureKind::LoginDenied, "The server refused the login", {}},
    {FailureKind::HostKey, "The server's host key was not accepted", {}},
    {FailureKind::Certificate, "The secure connection (TLS) was refused", {}},
    {FailureKind::Tls, "The secure connection (TLS) was refused", {}},
    {FailureKind::Other, "The connection failed", {}},
}};

const Wording& wordingOf(FailureKind kind)
{
    for (const Wording& wording : wordings) {
        if (wording.kind == kind)
            return wording;
    }
    return wordings.back();
}

} // namespace

FailureKind classifyCurl(int code)
{
    for (const CurlKind& known : curlKinds) {
        if (known.code == code)
            return known.kind;
    }
    return FailureKind::Other;
}

int curlCodeOf(FailureKind kind)
{
    // A refused host key stops the upload as a refused certificate does.
    if (kind == FailureKind::HostKey)
        return CURLE_PEER_FAILED_VERIFICATION;
    for (const CurlKind& known : curlKinds) {
        if (known.kind == kind)
            return known.code;
    }
    return CURLE_SSH;
}

bool isSecurityStop(FailureKind kind) { return kind == FailureKind::HostKey || kind == FailureKind::Certificate; }

std::string_view connectWording(FailureKind kind) { return wordingOf(kind).connect; }

std::string_view stopWording(FailureKind kind) { return wordingOf(kind).stop; }

std::string connectFailure(FailureKind kind, int code, const std::string& reply, const char* detail)
{
    // The user's own Cancel, not a fault of the server or the network: nothing to add.
    if (kind == FailureKind::Cancelled)
        return std::string(connectWording(kind));
    std::string why(connectWording(kind));
    why += ": ";
    if (!reply.empty())
        why += "the server answered \"" + reply + "\"";
    else if (detail && *detail)
        why += printable(detail);
    else
        why += curl_easy_strerror(static_cast<CURLcode>(code));
    return why;
}

} // namespace velmora::net
