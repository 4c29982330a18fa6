// Where a message is held while it is fetched: in memory while it is small, in a private
// temporary file once it grows past kInMemoryBytes, so that a large message never lives in memory
// whole and a small one costs no file.
#pragma once

#include "platform/mail/MimeMessage.h"

#include <QByteArray>
#include <QIODevice>
#include <QTemporaryFile>
#include <memory>
#include <optional>

namespace mail {

class MessageSpool : public QIODevice {
public:
    static constexpr qint64 kInMemoryBytes = 1024 * 1024;

    MessageSpool(); // open for writing
    bool isSequential() const override { return true; }

    // Whether every byte written was kept (false when the temporary file could not take them).
    bool sound() const { return sound_; }
    bool inMemory() const { return !file_; }
    // The SHA-256 digest of what was written.
    QByteArray digest();
    // What was written, parsed as a message; none when it cannot be read as one.
    std::optional<platform::mail::ReceivedMessage> parse();

protected:
    qint64 readData(char* data, qint64 size) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool spill();

    QByteArray bytes_;
    std::unique_ptr<QTemporaryFile> file_;
    bool sound_ = true;
};

} // namespace mail
