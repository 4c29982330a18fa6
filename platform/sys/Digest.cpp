// See Digest.h.
#include "platform/sys/Digest.h"

#include <QFile>
#include <memory>
#include <openssl/evp.h>

namespace platform::sys {

namespace {

struct FreeContext {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Runs `feed` between the start and the end of one digest; empty when any step fails.
template <typename Feed> QByteArray digestOf(Feed&& feed) {
    std::unique_ptr<EVP_MD_CTX, FreeContext> context(EVP_MD_CTX_new());
    QByteArray result(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
        !feed([&](const char* data, qsizetype size) {
            return EVP_DigestUpdate(context.get(), data, std::size_t(size)) == 1;
        }) ||
        EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char*>(result.data()), &length) != 1)
        return {};
    result.truncate(qsizetype(length));
    return result;
}

} // namespace

QByteArray Sha256(QByteArrayView bytes) {
    return digestOf([&](const auto& update) { return update(bytes.data(), bytes.size()); });
}

QByteArray FileSha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return digestOf([&](const auto& update) {
        char chunk[64 * 1024];
        qint64 read = 0;
        while ((read = file.read(chunk, sizeof chunk)) > 0)
            if (!update(chunk, read))
                return false;
        return read == 0;
    });
}

} // namespace platform::sys
