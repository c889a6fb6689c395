// STUB: to be replaced by the key decoder.
#include "keys.h"

namespace console {

void KeyDecoder::feed(unsigned char, Time) {}
void KeyDecoder::advance(Time) {}
std::optional<Time> KeyDecoder::deadline() const { return std::nullopt; }
std::optional<Key> KeyDecoder::next_key() { return std::nullopt; }
void KeyDecoder::reset() {}

}  // namespace console
