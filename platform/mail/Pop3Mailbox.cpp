// See Pop3Mailbox.h.
#include "platform/mail/Pop3Mailbox.h"

#include "platform/mail/CurlConversation.h"
#include "platform/mail/MailServer.h"

#include <QBuffer>
#include <curl/curl.h>
#include <optional>

namespace platform::mail {

// Per-session state behind the class: the server as given, the account and password as UTF-8
// bytes, the URL built once by the constructor, the libcurl conversation, and a receive buffer
// that readLine consumes from the front.
struct Pop3Mailbox::Impl {
    QString server;
    QByteArray account;
    QByteArray password;
    // No value when serverUrl could not make a URL of the server; connect() then answers
    // kHostUnknown without touching the network.
    std::optional<QByteArray> url;
    CurlConversation conversation;
    QByteArray received; // what the server sent; what lies before `start` was read already
    // Offset of the first byte not yet handed out as a line; bytes of received before it are kept
    // only until the next receive.
    qsizetype start = 0;

    // The next line the server sends, without its line end; no value when the connection is gone.
    std::optional<QByteArray> readLine() {
        qsizetype end;
        // The search for '\n' never goes back over bytes already searched. Example: received "+OK
        // 2 320\r\n" with start 0 gives end 10, the line "+OK 2 320" once the CR is chopped, and
        // start 11.
        qsizetype searched = start;
        while ((end = received.indexOf('\n', searched)) < 0) {
            // What was read goes before more comes, so the buffer stays near one chunk's size.
            received.remove(0, start);
            start = 0;
            // After the shift, nothing from 0 to the old size holds a '\n', so only the bytes that
            // arrive next are searched.
            searched = received.size();
            if (!conversation.receive(received))
                return std::nullopt;
        }
        QByteArray line = received.mid(start, end - start);
        start = end + 1;
        // Only one trailing CR is dropped, so a line ended by a bare LF is read the same way.
        if (line.endsWith('\r'))
            line.chop(1);
        return line;
    }
};

namespace {

// Maps a failed libcurl connect-and-logon to a pop3 code. Security failures are checked before the
// switch, so a TLS or certificate error is always kUntrustedServer, whatever its code.
int connectStatus(CURLcode code, bool connected) {
    if (CurlConversation::isSecurityFailure(code))
        return pop3::kUntrustedServer;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return pop3::kHostUnknown;
    case CURLE_COULDNT_CONNECT:
        return pop3::kConnectFailed;
    case CURLE_LOGIN_DENIED:
        return pop3::kLogonRefused;
    case CURLE_OPERATION_TIMEDOUT:
        // A timeout after the connection was made happened during TLS or logon, not while
        // connecting, so it is not reported as kConnectTimedOut.
        return connected ? pop3::kUnknownError : pop3::kConnectTimedOut;
    default:
        return pop3::kUnknownError;
    }
}

// Anything else, "-ERR" included, counts as a refusal.
bool isOk(const QByteArray& reply) {
    return reply.startsWith("+OK");
}

} // namespace

Pop3Mailbox::Pop3Mailbox(QString server, QString account, QString password, ConnectionOptions options)
    : impl_(new Impl{
          std::move(server), account.toUtf8(), password.toUtf8(), {}, CurlConversation(options), {}}) {
    // A server without a port gets 110.
    impl_->url = serverUrl(impl_->server, "pop3", 110);
}

Pop3Mailbox::~Pop3Mailbox() {
    // A session not ended by quit() is abandoned: no QUIT reaches the server, so it keeps
    // every message.
    impl_->conversation.abandonConnection();
}

QString Pop3Mailbox::failureText() const {
    return impl_->conversation.failureText();
}

// Clearing connected_ makes every later command answer kNotConnected before anything is sent.
void Pop3Mailbox::lost() {
    connected_ = false;
    impl_->conversation.abandonConnection();
}

// Each command and its status line go into the conversation's log, so failureText can tell which
// exchange failed. reply is assigned only on success, and any send or read failure ends the
// session.
bool Pop3Mailbox::command(const QByteArray& line, QByteArray& reply) {
    impl_->conversation.noteCommand(line);
    if (!impl_->conversation.send(line + "\r\n")) {
        lost();
        return false;
    }
    const std::optional<QByteArray> answer = impl_->readLine();
    if (!answer) {
        lost();
        return false;
    }
    impl_->conversation.noteReply(*answer);
    reply = *answer;
    return true;
}

int Pop3Mailbox::connect() {
    if (!impl_->url)
        return pop3::kHostUnknown;
    CURL* curl = impl_->conversation.handle();
    if (!curl)
        return pop3::kUnknownError;
    curl_easy_setopt(curl, CURLOPT_URL, impl_->url->constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, impl_->account.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, impl_->password.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "pop3");

    // libcurl connects, sets up TLS and logs on here; only after that do the commands of this
    // class start.
    const int result = impl_->conversation.connectOnly();
    if (result != CURLE_OK) {
        long osErrno = 0;
        curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osErrno);
        // A resolve or connect failure with no network reachable at all is reported as kNoNetwork
        // rather than as a fault of the server.
        if ((result == CURLE_COULDNT_CONNECT || result == CURLE_COULDNT_RESOLVE_HOST) &&
            networkUnreachable(impl_->server, osErrno))
            return pop3::kNoNetwork;
        double connectTime = 0;
        curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME, &connectTime);
        return connectStatus(static_cast<CURLcode>(result), connectTime > 0);
    }
    // Set before STAT because command() calls lost() on failure, which clears it again.
    connected_ = true;
    // "+OK <count> <octets>"
    QByteArray reply;
    if (!command("STAT", reply))
        return pop3::kUnknownError;
    const QList<QByteArray> words = reply.split(' ');
    bool ok = false;
    // Example: "+OK 2 320" splits into three words and gives count_ 2. A "-ERR" leaves ok false,
    // so the session is dropped.
    count_ = isOk(reply) && words.size() >= 2 ? words.at(1).toInt(&ok) : 0;
    if (!ok || count_ < 0) {
        lost();
        return pop3::kUnknownError;
    }
    return pop3::kOk;
}

int Pop3Mailbox::readLines(const std::function<bool(const QByteArray&)>& take) {
    for (;;) {
        // The message's line count is unbounded; each line is handed to take as soon as it
        // arrives.
        const std::optional<QByteArray> line = impl_->readLine();
        if (!line) {
            lost();
            return pop3::kConnectionLost;
        }
        if (*line == ".")
            return pop3::kOk;
        // Dot-unstuffing: "..x" arrives as ".x", while a lone "." has already ended the reply.
        if (!take(line->startsWith('.') ? line->mid(1) : *line)) {
            lost();
            return pop3::kConnectionLost;
        }
    }
}

// The message follows its status line, as lines up to one that holds one dot.
int Pop3Mailbox::retrieve(int number, QIODevice& out) {
    if (!connected_)
        return pop3::kNotConnected;
    // count_ comes from STAT, and message numbers stay fixed for the whole session.
    if (number < 1 || number > count_)
        return pop3::kNoSuchMessage;
    QByteArray reply;
    if (!command("RETR " + QByteArray::number(number), reply))
        return pop3::kConnectionLost;
    // After "-ERR" no lines follow, so the session stays usable.
    if (!isOk(reply))
        return pop3::kNoSuchMessage;
    // Nowhere to put the rest of it: the session cannot go on in the middle of a message.
    return readLines([&out](const QByteArray& line) {
        // Each line is written back with CRLF. A short or failed write stops the reading, which
        // abandons the connection.
        const QByteArray content = line + "\r\n";
        return out.write(content) == content.size();
    });
}

int Pop3Mailbox::retrieve(int number, QByteArray& message) {
    message.clear();
    // The buffer writes into message itself. On any failure the partial content is cleared so that
    // no half message is returned.
    QBuffer buffer(&message);
    buffer.open(QIODevice::WriteOnly);
    const int status = retrieve(number, buffer);
    buffer.close();
    if (status != pop3::kOk)
        message.clear();
    return status;
}

// "+OK <number> <identifier>"; a server without the command answers "-ERR".
int Pop3Mailbox::uniqueId(int number, QString& id) {
    id.clear();
    if (!connected_)
        return pop3::kNotConnected;
    if (number < 1 || number > count_)
        return pop3::kNoSuchMessage;
    QByteArray reply;
    if (!command("UIDL " + QByteArray::number(number), reply))
        return pop3::kConnectionLost;
    const QList<QByteArray> words = reply.simplified().split(' ');
    // Example: "+OK 2 abc" gives id "abc". A reply naming another number, or a "-ERR", still
    // returns kOk with id left empty.
    if (isOk(reply) && words.size() >= 3 && words.at(1).toInt() == number)
        id = QString::fromLatin1(words.at(2));
    return pop3::kOk;
}

// "+OK", then a line "<number> <identifier>" for each message, up to a line that holds one dot.
int Pop3Mailbox::uniqueIds(QHash<int, QString>& ids) {
    ids.clear();
    if (!connected_)
        return pop3::kNotConnected;
    QByteArray reply;
    if (!command("UIDL", reply))
        return pop3::kConnectionLost;
    // A "-ERR" has no listing lines after it, so nothing is read and ids stays empty.
    if (!isOk(reply))
        return pop3::kOk;
    return readLines([&](const QByteArray& line) {
        const QList<QByteArray> words = line.simplified().split(' ');
        bool ok = false;
        const int number = words.size() >= 2 ? words.at(0).toInt(&ok) : 0;
        // Malformed or out-of-range lines are skipped, but reading still goes on to the closing
        // dot.
        if (ok && number >= 1 && number <= count_)
            ids.insert(number, QString::fromLatin1(words.at(1)));
        return true;
    });
}

int Pop3Mailbox::reset() {
    if (!connected_)
        return pop3::kNotConnected;
    QByteArray reply;
    if (!command("RSET", reply))
        return pop3::kConnectionLost;
    return isOk(reply) ? pop3::kOk : pop3::kUnknownError;
}

int Pop3Mailbox::remove(int number) {
    if (!connected_)
        return pop3::kNotConnected;
    if (number < 1 || number > count_)
        return pop3::kNoSuchMessage;
    QByteArray reply;
    if (!command("DELE " + QByteArray::number(number), reply))
        return pop3::kConnectionLost;
    // A refusal here is typically a message that is already gone, so the session stays open.
    return isOk(reply) ? pop3::kOk : pop3::kNoSuchMessage;
}

int Pop3Mailbox::quit() {
    if (!connected_)
        return pop3::kNotConnected;
    QByteArray reply;
    // The connection is dropped whether or not the server confirmed; an unconfirmed QUIT may have
    // left the marked messages in place.
    const bool confirmed = command("QUIT", reply) && isOk(reply);
    // The server has ended the session; nothing more goes over its connection.
    lost();
    return confirmed ? pop3::kOk : pop3::kConnectionLost;
}

} // namespace platform::mail
