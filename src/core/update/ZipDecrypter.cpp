/*
 * Recovers each byte by XOR with a value derived from the third key, then feeds the plain byte
 * back into all three keys. Bytes must therefore pass through once each and in stream order,
 * beginning with the encryption header.
 */
#include "core/update/ZipDecrypter.h"

#include <zlib.h>

namespace qarlin::zip {

namespace {

// One step of CRC-32 over `byte`, zlib's table being the one the format asks for.
std::uint32_t crcStep(std::uint32_t value, std::uint8_t byte) {
    static const z_crc_t* const table = get_crc_table();
    return static_cast<std::uint32_t>(table[(value ^ byte) & 0xffU]) ^ (value >> 8);
}

} // namespace

ZipDecrypter::ZipDecrypter(const QByteArray& password) {
    for (const char c : password)
        update(static_cast<std::uint8_t>(c));
}

std::uint8_t ZipDecrypter::decrypt(std::uint8_t c) {
    // t is at most 65535, so the product below is at most 65535 * 65534 and fits 32 bits.
    const std::uint32_t t = (m_keys[2] & 0xffffU) | 2U;
    const auto plain = static_cast<std::uint8_t>(c ^ static_cast<std::uint8_t>(((t * (t ^ 1U)) >> 8) & 0xffU));
    update(plain);
    return plain;
}

void ZipDecrypter::decrypt(unsigned char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        data[i] = decrypt(data[i]);
}

void ZipDecrypter::update(std::uint8_t plain) {
    // Each key is stepped from the one just updated, so these lines cannot be reordered.
    m_keys[0] = crcStep(m_keys[0], plain);
    m_keys[1] = (m_keys[1] + (m_keys[0] & 0xffU)) * 134775813U + 1U;
    m_keys[2] = crcStep(m_keys[2], static_cast<std::uint8_t>(m_keys[1] >> 24));
}

} // namespace qarlin::zip
