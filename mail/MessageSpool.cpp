// See MessageSpool.h.
#include "mail/MessageSpool.h"

#include <QCryptographicHash>
#include <QDir>

namespace mail {

MessageSpool::MessageSpool() {
    open(QIODevice::WriteOnly);
}

qint64 MessageSpool::readData(char*, qint64) {
    return -1; // written only; parse() and digest() read what it holds
}

qint64 MessageSpool::writeData(const char* data, qint64 size) {
    if (!file_ && bytes_.size() + size <= kInMemoryBytes) {
        bytes_.append(data, size);
        return size;
    }
    if (!file_ && !spill())
        return -1;
    if (file_->write(data, size) != size) {
        sound_ = false;
        return -1;
    }
    return size;
}

// Moves what is held so far into a private temporary file, which takes the rest.
bool MessageSpool::spill() {
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/lumivane-mail-XXXXXX"));
    if (!file->open() || file->write(bytes_) != bytes_.size()) {
        sound_ = false;
        return false;
    }
    file_ = std::move(file);
    bytes_ = QByteArray();
    return true;
}

QByteArray MessageSpool::digest() {
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (file_ && file_->flush() && file_->seek(0))
        digest.addData(file_.get());
    else if (!file_)
        digest.addData(bytes_);
    return digest.result();
}

std::optional<platform::mail::ReceivedMessage> MessageSpool::parse() {
    if (!file_)
        return platform::mail::parseMessage(bytes_);
    if (!file_->flush())
        return std::nullopt;
    return platform::mail::parseMessageFile(file_->fileName());
}

} // namespace mail
