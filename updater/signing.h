// Installer signatures: an Ed25519 signature of the installer's bytes (libsodium), checked against the
// public key the installation carries, plus its SHA-256. Keys and signatures travel as base64 text,
// the hash as lower-case hexadecimal.
#pragma once

#include <string>
#include <string_view>

namespace signing {

std::string Sha256Hex(std::string_view bytes);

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
