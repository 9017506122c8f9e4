/*
 * Creates a self-signed P-256 certificate and its key as PEM files when either file is missing,
 * and computes a certificate's SHA-256 fingerprint. ensureSelfSignedCertificate generates the key,
 * fills in serial, validity, subject and extensions, signs the certificate with its own key and
 * then writes the key file before the certificate file. The unique_ptr aliases free the OpenSSL
 * objects on every exit, including a throw. certificateSha256 reads the PEM back and hex-encodes
 * the digest of the certificate.
 */
#include "demoserver/tls_certificate.h"

#include "demoserver/content_files.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <memory>
#include <stdexcept>

namespace demo {
namespace {

// Adapts a C free function to a unique_ptr deleter, so each alias releases its object with the
// matching OpenSSL call.
template <class T, void (*F)(T*)> struct Deleter
{
    void operator()(T* p) const { F(p); }
};
using PKeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

std::string bioText(BIO* bio)
{
    // BIO_get_mem_data reports the pointer and length of the buffered bytes without consuming
    // them. The string copies them.
    char* data = nullptr;
    long len = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(len));
}

bool isIpAddress(const std::string& host)
{
    // Sixteen bytes fit either address form. The parsed bytes are discarded, because only the
    // success of the parse matters.
    unsigned char buf[16];
    return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

} // namespace

void ensureSelfSignedCertificate(const std::string& certPath, const std::string& keyPath,
                                 const std::string& extraHost)
{
    // Files that are both present are kept as they are, without any check that they match. If only
    // one is missing, both are generated again.
    if (fileExists(certPath) && fileExists(keyPath))
        return;

    // A null key means generation failed, and the function stops before any file is touched.
    PKeyPtr key(EVP_EC_gen("P-256"));
    if (!key)
        throw std::runtime_error("Cannot create a key for the TLS certificate");

    X509Ptr cert(X509_new());
    // Version value 2 denotes an X.509 v3 certificate, which is required for the extensions added
    // below.
    X509_set_version(cert.get(), 2);
    unsigned char serial[8];
    if (RAND_bytes(serial, sizeof serial) != 1)
        throw std::runtime_error("Cannot create a serial number for the TLS certificate");
    // The serial is encoded as an ASN.1 INTEGER, and a set top bit would make it negative.
    serial[0] &= 0x7f; // positive
    BIGNUM* serialNumber = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(serialNumber, X509_get_serialNumber(cert.get()));
    BN_free(serialNumber);
    // The start is backdated by one hour. The end is 60*60*24*3650 seconds ahead, about ten years.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 3650);
    X509_set_pubkey(cert.get(), key.get());

    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Halvetra Demo Server"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                               -1, -1, 0);
    // Using the subject name as the issuer name is what makes the certificate self-signed.
    X509_set_issuer_name(cert.get(), name);

    std::string san = "DNS:localhost,IP:127.0.0.1,IP:::1";
    if (!extraHost.empty() && extraHost != "0.0.0.0" && extraHost != "::" && extraHost != "localhost")
        san += (isIpAddress(extraHost) ? ",IP:" : ",DNS:") + extraHost;
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate serves as both issuer and subject in the extension context, which is needed
    // for self-signed extensions.
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair<int, std::string>{NID_subject_alt_name, san},
                              {NID_basic_constraints, "critical,CA:FALSE"},
                              {NID_key_usage, "critical,digitalSignature,keyEncipherment"},
                              {NID_ext_key_usage, "serverAuth"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
        if (!ext)
            throw std::runtime_error("Cannot build the TLS certificate's extensions");
        X509_add_ext(cert.get(), ext, -1);
        // X509_add_ext stores its own copy, so the local extension is freed on each pass of the
        // loop.
        X509_EXTENSION_free(ext);
    }
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        throw std::runtime_error("Cannot sign the TLS certificate");

    BioPtr keyBio(BIO_new(BIO_s_mem()));
    BioPtr certBio(BIO_new(BIO_s_mem()));
    if (!PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) ||
        !PEM_write_bio_X509(certBio.get(), cert.get()))
        throw std::runtime_error("Cannot write the TLS certificate");
    // The key is written first, with owner-only mode. If writing the certificate then fails, only
    // the key exists, and the check at the top regenerates both files on the next call.
    writeFileAtomic(keyPath, bioText(keyBio.get()), 0600);
    writeFileAtomic(certPath, bioText(certBio.get()), 0644);
}

std::string certificateSha256(const std::string& certPath)
{
    std::string pem = readFile(certPath);
    // BIO_new_mem_buf reads from pem's storage without copying, so pem must outlive the BIO, which
    // it does within this function.
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    X509Ptr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!cert)
        throw std::runtime_error("Cannot read the certificate in " + certPath);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // The digest is taken over the DER encoding of the certificate, not over the PEM text.
    X509_digest(cert.get(), EVP_sha256(), md, &len);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // Each byte becomes two lower-case hex digits, high nibble first, so 0x3c gives "3c". The 32
    // bytes of SHA-256 give 64 characters.
    for (unsigned i = 0; i < len; ++i) {
        out += hex[md[i] >> 4];
        out += hex[md[i] & 0xF];
    }
    return out;
}

} // namespace demo
