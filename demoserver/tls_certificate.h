// The demo server's TLS certificate: made once (self-signed, for localhost
// and the loopback addresses) and kept in the data folder, or given by the
// user with --cert/--key.
#pragma once

#include <string>

namespace demo {

// Creates certPath/keyPath when they do not both exist yet (key mode 0600).
void ensureSelfSignedCertificate(const std::string& certPath, const std::string& keyPath,
                                 const std::string& extraHost = {});

// SHA-256 of the first certificate in a PEM file (DER form), lower-case hex.
std::string certificateSha256(const std::string& certPath);

} // namespace demo
