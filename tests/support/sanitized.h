#pragma once

// KORVA_TEST_SANITIZED is defined where the build checks addresses or threads: the
// checkers' allocators keep freed memory, and map their shadow memory, their own way.
// GCC names them with __SANITIZE_*__, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KORVA_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KORVA_TEST_SANITIZED 1
#endif
#endif
