#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace qarlin::zip {

// Bytes of the encryption header in front of an encrypted member's data.
inline constexpr std::uint64_t encryptionHeaderSize = 12;

// Traditional PKWARE decryption: three keys stepped with CRC-32 over the plain text.
class ZipDecrypter final {
public:
    ZipDecrypter() = default;
    explicit ZipDecrypter(const QByteArray& password);

    std::uint8_t decrypt(std::uint8_t c);
    void decrypt(unsigned char* data, std::size_t size);

private:
    void update(std::uint8_t plain);

    std::uint32_t m_keys[3] = {305419896U, 591751049U, 878082192U};
};

} // namespace qarlin::zip
