// See FuzzServerReplies.h. Built into the fuzz target fuzz_server_replies (with
// LUMIVANE_FUZZ_ENTRY, which adds libFuzzer's entry point) and into the mail layer's tests, which
// replay every reproducer and seed through it.
#include "platform/mail/fuzz/FuzzServerReplies.h"

#include "platform/mail/Pop3Mailbox.h"
#include "platform/mail/SmtpSender.h"

#include <QByteArray>
#include <QList>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace platform::mail::fuzz {

namespace {

constexpr char kAnswerSeparator = '\xFF';
constexpr qsizetype kMostAnswers = 24;
// How long the server waits for the client's next command before it answers all the same, or
// for the connection at all.
constexpr int kCommandWaitMs = 150;
constexpr int kAcceptWaitMs = 3000;

// A server on 127.0.0.1 that gives its answers in turn, one per command line it receives.
class ScriptedServer {
public:
    explicit ScriptedServer(QList<QByteArray> answers)
        : answers_(std::move(answers)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedServer() {
        if (thread_.joinable())
            thread_.join();
        if (listener_ >= 0)
            ::close(listener_);
    }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int port() const { return port_; }
    // Call after the client is done: waits for the server to end.
    bool acceptedMessage() {
        if (thread_.joinable())
            thread_.join();
        return acceptedMessage_;
    }
    qsizetype bytesSent() {
        if (thread_.joinable())
            thread_.join();
        return sent_;
    }

private:
    static bool readable(int socket, int waitMs) {
        pollfd p{socket, POLLIN, 0};
        return ::poll(&p, 1, waitMs) > 0;
    }

    enum class Received { Whole, NotInTime, Closed };
    // Reads up to and with `end`.
    static Received receiveUntil(int client, QByteArray& received, const QByteArray& end) {
        while (received.indexOf(end) < 0) {
            if (!readable(client, kCommandWaitMs))
                return Received::NotInTime; // the next answer goes out all the same
            char buffer[4096];
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                return Received::Closed;
            received.append(buffer, n);
        }
        received.remove(0, received.indexOf(end) + end.size());
        return Received::Whole;
    }

    void serve() {
        if (!readable(listener_, kAcceptWaitMs))
            return;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        QByteArray received;
        bool messageEnded = false;
        for (qsizetype i = 0; i < answers_.size(); ++i) {
            const QByteArray& answer = answers_.at(i);
            if (::send(client, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL) != answer.size())
                break;
            sent_ += answer.size();
            if (messageEnded && answer.startsWith('2'))
                acceptedMessage_ = true;
            // After "354" the client sends the whole message, which ends in a line of one dot.
            const bool data = answer.startsWith("354");
            const Received got =
                receiveUntil(client, received, data ? QByteArray("\r\n.\r\n") : QByteArray("\n"));
            if (got == Received::Closed)
                break;
            messageEnded = data && got == Received::Whole;
        }
        ::close(client);
    }

    QList<QByteArray> answers_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    bool acceptedMessage_ = false;
    qsizetype sent_ = 0;
};

bool collectionHolds(ScriptedServer& server, const ConnectionOptions& options) {
    Pop3Mailbox mailbox(QStringLiteral("127.0.0.1:%1").arg(server.port()), QStringLiteral("ann"),
                        QStringLiteral("secret"), options);
    qsizetype fetched = 0;
    if (mailbox.connect() == pop3::kOk) {
        for (int number = 1; number <= std::min(mailbox.messageCount(), 2); ++number) {
            QString id;
            mailbox.uniqueId(number, id);
            QByteArray message;
            if (mailbox.retrieve(number, message) == pop3::kOk)
                fetched += message.size();
            mailbox.remove(number);
        }
        mailbox.reset();
        mailbox.quit();
    }
    // Each line fetched gains at most a carriage return where a bare line feed ended it.
    return fetched <= 2 * server.bytesSent();
}

bool sendingHolds(ScriptedServer& server, const ConnectionOptions& options) {
    SmtpMail mail;
    mail.server = QStringLiteral("127.0.0.1:%1").arg(server.port());
    mail.sender = QStringLiteral("ann@example.org");
    mail.recipient = QStringLiteral("bob@example.org");
    mail.subject = QStringLiteral("Budget 2027");
    mail.body = QStringLiteral("Your budget file.\r\n.\r\nThe end.");
    const int status = sendSmtpMail(mail, options);
    return status != smtp::kSent || server.acceptedMessage();
}

} // namespace

bool serverRepliesHold(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return true;
    QList<QByteArray> answers =
        QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)).split(kAnswerSeparator);
    if (answers.size() > kMostAnswers)
        answers.resize(kMostAnswers);
    ScriptedServer server(std::move(answers));
    if (server.port() == 0)
        return true; // no server to ask
    ConnectionOptions options;
    options.timeoutSeconds = 2;
    return data[0] % 2 == 0 ? collectionHolds(server, options) : sendingHolds(server, options);
}

} // namespace platform::mail::fuzz

#ifdef LUMIVANE_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!platform::mail::fuzz::serverRepliesHold(data, size))
        __builtin_trap();
    return 0;
}
#endif
