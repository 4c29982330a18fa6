// See Digest.h.
#include "platform/sys/Digest.h"

#include <QFile>
#include <memory>
#include <openssl/core_names.h>
#include <openssl/evp.h>

namespace platform::sys {

namespace {

struct FreeContext {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct FreeMac {
    void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
};
struct FreeMacContext {
    void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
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

QByteArray HmacSha256(QByteArrayView key, std::initializer_list<QByteArrayView> pieces) {
    const std::unique_ptr<EVP_MAC, FreeMac> mac(EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_HMAC, nullptr));
    const std::unique_ptr<EVP_MAC_CTX, FreeMacContext> context(mac ? EVP_MAC_CTX_new(mac.get()) : nullptr);
    char digestName[] = OSSL_DIGEST_NAME_SHA2_256;
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
                                 OSSL_PARAM_construct_end()};
    if (!context || EVP_MAC_init(context.get(), reinterpret_cast<const unsigned char*>(key.data()),
                                 std::size_t(key.size()), params) != 1)
        return {};
    for (const QByteArrayView piece : pieces)
        if (EVP_MAC_update(context.get(), reinterpret_cast<const unsigned char*>(piece.data()),
                           std::size_t(piece.size())) != 1)
            return {};
    QByteArray result(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    std::size_t length = 0;
    if (EVP_MAC_final(context.get(), reinterpret_cast<unsigned char*>(result.data()), &length,
                      std::size_t(result.size())) != 1)
        return {};
    result.truncate(qsizetype(length));
    return result;
}

} // namespace platform::sys
