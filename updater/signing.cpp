// SPDX-License-Identifier: Apache-2.0
#include "updater/signing.h"

#include <sodium.h>

#include <array>
#include <vector>

#include "updater/utils.h"

namespace signing {

namespace {

// The static local runs sodium_init once per process, and that first result is kept. Each later
// call costs only a check, so every entry point that uses libsodium calls this first. After a
// failed start, every call throws again.
void InitSodium()
{
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw EUpdaterError("The cryptography library cannot be initialised");
}

// Strips only spaces, tabs, CR and LF from both ends, and returns a copy. An all-blank input gives
// an empty string, which the callers treat as "missing".
std::string Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
}

// Decodes base64 that must come to exactly `size` bytes.
bool DecodeBase64(std::string_view text, unsigned char* out, size_t size)
{
    // Trimming lets key and signature text taken from a file end with a newline and still decode.
    const std::string t = Trimmed(text);
    size_t len = 0;
    const char* end = nullptr;
    // The null ignore list means no character inside the text is skipped. Decoding fails when the
    // output would need more than size bytes.
    if (sodium_base642bin(out, size, t.data(), t.size(), nullptr, &len, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return false;
    // A shorter result is rejected too, as is any text left over where parsing stopped. Only a
    // decoding of exactly size bytes that uses the whole trimmed text passes.
    return len == size && end == t.data() + t.size();
}

std::string EncodeBase64(const unsigned char* data, size_t size)
{
    // The encoded length counts a terminating zero. For example, 32 bytes need 44 characters plus
    // 1, so the buffer is 45 bytes long.
    std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1); // the terminating zero
    return out;
}

const unsigned char* Bytes(std::string_view s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

// The destructor wipes the secret key on every way out, including when KeyPairOf throws.
struct TKeyPair
{
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk{};
    ~TKeyPair() { sodium_memzero(sk.data(), sk.size()); }
};

// The key text holds only the seed. Each call rebuilds the full key pair from it, then wipes the
// decoded seed.
void KeyPairOf(std::string_view secretKeyBase64, TKeyPair& keys)
{
    InitSodium();
    std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
    if (!DecodeBase64(secretKeyBase64, seed.data(), seed.size()))
        throw EUpdaterError("The key file does not hold a secret key");
    crypto_sign_seed_keypair(keys.pk.data(), keys.sk.data(), seed.data());
    sodium_memzero(seed.data(), seed.size());
}

// sodium_bin2hex writes lower-case digits and a terminating zero. A 32-byte hash needs 65 bytes,
// and the zero is then dropped, leaving 64 characters.
std::string HexOf(const std::array<unsigned char, crypto_hash_sha256_BYTES>& hash)
{
    std::string hex(hash.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), hash.data(), hash.size());
    hex.pop_back();
    return hex;
}

} // namespace

std::string Sha256Hex(std::string_view bytes)
{
    InitSodium();
    std::array<unsigned char, crypto_hash_sha256_BYTES> hash{};
    crypto_hash_sha256(hash.data(), Bytes(bytes), bytes.size());
    return HexOf(hash);
}

// Keeps the libsodium state type out of the header.
struct TSha256::TState
{
    crypto_hash_sha256_state state;
};

// The library is started before the state is first touched. Update and HexDigest rely on this and
// do not start it themselves.
TSha256::TSha256() : fState(std::make_unique<TState>())
{
    InitSodium();
    crypto_hash_sha256_init(&fState->state);
}

TSha256::~TSha256() = default;

void TSha256::Update(std::string_view bytes)
{
    crypto_hash_sha256_update(&fState->state, Bytes(bytes), bytes.size());
}

std::string TSha256::HexDigest()
{
    std::array<unsigned char, crypto_hash_sha256_BYTES> hash{};
    crypto_hash_sha256_final(&fState->state, hash.data());
    return HexOf(hash);
}

// Only A to F in the expected text are lowered; sha256Hex is compared as given, so it must already
// be lower case, as HexOf produces it.
bool SameSha256(std::string_view sha256Hex, std::string_view expectedHex)
{
    std::string expected = Trimmed(expectedHex);
    for (auto& c : expected)
        if (c >= 'A' && c <= 'F')
            c = char(c + 32);
    return !expected.empty() && sha256Hex == expected;
}

// The checks run in order and the first failure's reason is returned. The order is: the key's
// presence and form, the hash's presence, the signature's presence and form, the hash match, then
// the signature. The signature covers the raw bytes, not the hash.
std::string CheckInstaller(std::string_view bytes, std::string_view sha256Hex,
                           std::string_view signatureBase64, std::string_view publicKeyBase64)
{
    InitSodium();
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk{};
    std::array<unsigned char, crypto_sign_BYTES> sig{};
    if (Trimmed(publicKeyBase64).empty())
        return "no public key in the configuration";
    if (!DecodeBase64(publicKeyBase64, pk.data(), pk.size()))
        return "the public key in the configuration is not a valid key";
    if (Trimmed(sha256Hex).empty())
        return "no SHA256 in the version file";
    if (Trimmed(signatureBase64).empty())
        return "no Signature in the version file";
    if (!DecodeBase64(signatureBase64, sig.data(), sig.size()))
        return "the Signature in the version file is not a valid signature";
    if (!SameSha256(Sha256Hex(bytes), sha256Hex))
        return "the SHA-256 of the installer does not match";
    if (crypto_sign_verify_detached(sig.data(), Bytes(bytes), bytes.size(), pk.data()) != 0)
        return "the signature of the installer does not match";
    return {};
}

// The random seed is wiped once it is encoded, so only the 44-character text remains.
std::string GenerateSecretKey()
{
    InitSodium();
    std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
    randombytes_buf(seed.data(), seed.size());
    std::string text = EncodeBase64(seed.data(), seed.size());
    sodium_memzero(seed.data(), seed.size());
    return text;
}

std::string PublicKeyOf(std::string_view secretKeyBase64)
{
    TKeyPair keys;
    KeyPairOf(secretKeyBase64, keys);
    return EncodeBase64(keys.pk.data(), keys.pk.size());
}

// The detached signature is 64 bytes, which encodes as 88 characters. A key text that does not
// decode throws from KeyPairOf before anything is signed.
std::string Sign(std::string_view bytes, std::string_view secretKeyBase64)
{
    TKeyPair keys;
    KeyPairOf(secretKeyBase64, keys);
    std::array<unsigned char, crypto_sign_BYTES> sig{};
    crypto_sign_detached(sig.data(), nullptr, Bytes(bytes), bytes.size(), keys.sk.data());
    return EncodeBase64(sig.data(), sig.size());
}

} // namespace signing
