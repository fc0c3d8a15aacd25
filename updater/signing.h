// SPDX-License-Identifier: Apache-2.0
// Installer signatures: an Ed25519 signature of the installer's bytes (libsodium), checked against the
// public key the installation carries, plus its SHA-256. Keys and signatures travel as base64 text,
// the hash as lower-case hexadecimal.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace signing {

std::string Sha256Hex(std::string_view bytes);

// SHA-256 fed piece by piece, for a download that is never whole in memory.
class TSha256
{
public:
    TSha256();
    ~TSha256();
    TSha256(const TSha256&) = delete;
    TSha256& operator=(const TSha256&) = delete;

    void Update(std::string_view bytes);
    // The hash of everything fed so far, as lower-case hexadecimal. Ends the hash: feed no more after it.
    std::string HexDigest();

private:
    struct TState;
    std::unique_ptr<TState> fState;
};

// Whether a hash in hexadecimal is the expected one as a version file gives it (any case, blanks
// around it). An empty expectation matches nothing.
bool SameSha256(std::string_view sha256Hex, std::string_view expectedHex);

// Empty when bytes has the given SHA-256 and carries a valid signature by publicKey; otherwise the
// reason, for the debug channel. A missing key, hash or signature is a failure.
std::string CheckInstaller(std::string_view bytes, std::string_view sha256Hex,
                           std::string_view signatureBase64, std::string_view publicKeyBase64);

// A new secret key as base64 text (the 32-byte seed): the content of a publisher's key file.
std::string GenerateSecretKey();
// The public key (base64) of a secret key; EUpdaterError when the key text is not one.
std::string PublicKeyOf(std::string_view secretKeyBase64);
// The detached signature (base64) of bytes.
std::string Sign(std::string_view bytes, std::string_view secretKeyBase64);

} // namespace signing
