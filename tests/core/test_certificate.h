// A throw-away self-signed certificate for TLS tests, written as PEM files
// into a temporary folder, with its SHA-256 fingerprint.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>
#include <string>

// Makes a P-256 key and a self-signed certificate for the given common name, valid from an hour
// ago until a day ahead. It writes both as PEM files into a QTemporaryDir, which is removed
// together with the object. The SHA-256 digest of the certificate is kept as hex, so tests can pin
// it. The certFile and keyFile paths suit RpcTestServer's HTTPS constructor.
struct TestCertificate
{
    QTemporaryDir dir;
    std::string certFile;
    std::string keyFile;
    std::string sha256; // lower-case hex, no colons

    explicit TestCertificate(const char* commonName = "localhost")
    {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        if (!key || !cert)
            throw std::runtime_error("cannot create test certificate");
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
        // Issuer set to the subject name makes the certificate self-issued, and signing with its
        // own key makes it self-signed.
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key, EVP_sha256());

        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned len = 0;
        X509_digest(cert, EVP_sha256(), md, &len);
        static const char digits[] = "0123456789abcdef";
        for (unsigned i = 0; i < len; ++i) {
            // Each digest byte becomes two digits, high nibble first: 0xA7 gives "a7".
            sha256.push_back(digits[md[i] >> 4]);
            sha256.push_back(digits[md[i] & 0xF]);
        }

        certFile = dir.filePath(QStringLiteral("cert.pem")).toStdString();
        keyFile = dir.filePath(QStringLiteral("key.pem")).toStdString();
        FILE* f = std::fopen(certFile.c_str(), "w");
        PEM_write_X509(f, cert);
        std::fclose(f);
        f = std::fopen(keyFile.c_str(), "w");
        PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(f);
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};
