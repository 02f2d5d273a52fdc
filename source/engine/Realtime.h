#pragma once

// Marks a function that runs on the audio thread. Clang 20 and newer check
// such functions: at compile time for calls they can see, and, built with
// -fsanitize=realtime, at run time, stopping on any allocation, lock or
// blocking system call made inside one. Other compilers see nothing.
#if defined(__has_cpp_attribute)
#if __has_cpp_attribute(clang::nonblocking)
#define ORVANE_NONBLOCKING [[clang::nonblocking]]
#endif
#endif
#ifndef ORVANE_NONBLOCKING
#define ORVANE_NONBLOCKING
#endif
