#pragma once
// TOVELKA_ASAN: defined when the build runs under AddressSanitizer, which
// GCC and Clang announce in different ways.

#if defined(__SANITIZE_ADDRESS__)
#define TOVELKA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVELKA_ASAN 1
#endif
#endif
