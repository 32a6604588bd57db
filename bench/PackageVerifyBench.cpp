// Verifying a 64 MiB RAW library package (every entry unpacked with its size
// counted, the signature of the checksum list checked and every library
// file's SHA-256 compared) beside `sha256sum` over the same files, extracted
// to a temporary folder, in the same run.

#include "VLCrudolibPackage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGui/private/qzipwriter_p.h>

#include <openssl/evp.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>

namespace {

// Four files of 16 MiB make the 64 MiB of library data; both benchmarks derive their byte counts
// from these two constants.
constexpr int kFiles = 4;
constexpr int kFileBytes = 16 * 1024 * 1024;

struct Package
{
    QByteArray archive;
    QByteArray publicKey;
    QTemporaryDir folder;
    QString command;
};

// Photo-like data: noise over a slow ramp, about as compressible as a
// library is.
QByteArray FileData(int seed)
{
    // The ramp rises by one every 1024 bytes and restarts after 65,536. At i = 5000 it is 4, so
    // bytes there lie in 4..67; the largest sum is 63 + 63 = 126, which fits a signed char.
    QByteArray data(kFileBytes, '\0');
    std::mt19937 random(seed);
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(((i >> 10) & 0x3f) + (random() & 0x3f));
    return data;
}

// Builds the package on the first call and hands the same object to both benchmarks. A filled
// archive marks it as ready, so that field is set last. Being static, it keeps the temporary
// folder on disk until the process exits.
Package& Make()
{
    static Package package;
    if (!package.archive.isEmpty())
        return package;
    EVP_PKEY* key = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, void (*)(EVP_PKEY_CTX*)> context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                   &EVP_PKEY_CTX_free);
    EVP_PKEY_keygen_init(context.get());
    EVP_PKEY_keygen(context.get(), &key);
    // In and out: the buffer's capacity going in, the bytes written coming out. A raw Ed25519
    // public key takes 32 bytes, the signature 64, hence the reset before signing.
    size_t length = 32;
    package.publicKey.resize(32);
    EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(package.publicKey.data()), &length);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QZipWriter writer(&buffer);
    QByteArray list;
    package.command = QStringLiteral("cd '%1' && sha256sum").arg(package.folder.path());
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("crudolib.dll.%1").arg(i);
        const QByteArray data = FileData(i);
        writer.addFile(name, data);
        // The signature covers these exact bytes, line ends included, so the list must be complete
        // before it is signed and must be stored unchanged.
        list += VLCrudolibPackage::Sha256Hex(data) + "  " + name.toUtf8() + "\r\n";
        // Goes out of scope at the end of each pass, which flushes and closes the file before
        // sha256sum reads it.
        QFile file(package.folder.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(data);
        package.command += QLatin1Char(' ') + name;
    }
    package.command += QStringLiteral(" > /dev/null");
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> sign(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray signature(64, '\0');
    length = 64;
    // Ed25519 takes no separate digest, hence the null type, and signs in one call instead of
    // through updates.
    EVP_DigestSignInit(sign.get(), nullptr, nullptr, nullptr, key);
    EVP_DigestSign(sign.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(list.constData()), size_t(list.size()));
    EVP_PKEY_free(key);
    writer.addFile(QStringLiteral("files.sha256sum"), list);
    writer.addFile(QStringLiteral("files.sha256sum.sig"), signature);
    // Writes the zip's central directory; until then the buffer holds no complete archive.
    writer.close();
    package.archive = buffer.data();
    return package;
}

void BM_VerifyPackage(benchmark::State& state)
{
    Package& package = Make();
    for (auto _ : state) {
        VLCrudolibPackage::Verified verified;
        QString reason;
        if (!VLCrudolibPackage::Verify(package.archive, QStringLiteral("crudolib.dll"), package.publicKey, &verified,
                                       &reason))
            state.SkipWithError(qPrintable(reason));
        benchmark::DoNotOptimize(verified.files.size());
    }
    state.SetBytesProcessed(state.iterations() * qint64(kFiles) * kFileBytes);
}
BENCHMARK(BM_VerifyPackage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sha256sumPeer(benchmark::State& state)
{
    Package& package = Make();
    const QByteArray command = package.command.toLocal8Bit();
    for (auto _ : state) {
        if (std::system(command.constData()) != 0)
            state.SkipWithError("sha256sum failed");
    }
    state.SetBytesProcessed(state.iterations() * qint64(kFiles) * kFileBytes);
}
// The hashing runs in a child process whose CPU time is not charged to this one, so wall time is
// measured. It includes starting the shell and sha256sum.
BENCHMARK(BM_Sha256sumPeer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
