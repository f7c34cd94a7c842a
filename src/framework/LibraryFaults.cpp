// The standard library's containers and strings report faults through these functions. Its own
// versions throw the std::logic_error family, whose constructors bring some 45 KB of the
// library's older string class and its exception tables into the program. These throw what the
// last-resort handler already names: running out of memory as std::bad_alloc
// ("EOutOfMemory"), and a fault of the program's own use of the library (an index out of range,
// a null string) as a plain Exception with the library's text. One object defines the whole
// family, so the library's own is never linked in beside it.
#include "framework/Exceptions.h"

#include <new>
#include <typeinfo>

namespace {

[[noreturn]] void Fault(const char* what) {
    throw Exception("Exception", what);
}

} // namespace

namespace std {

void __throw_bad_exception() {
    throw bad_exception();
}
void __throw_bad_alloc() {
    throw bad_alloc();
}
void __throw_bad_array_new_length() {
    throw bad_alloc();
}
void __throw_bad_cast() {
    throw bad_cast();
}
void __throw_bad_typeid() {
    throw bad_typeid();
}
// A string or container longer than memory could hold.
void __throw_length_error(const char*) {
    throw bad_alloc();
}
void __throw_logic_error(const char* what) {
    Fault(what);
}
void __throw_domain_error(const char* what) {
    Fault(what);
}
void __throw_invalid_argument(const char* what) {
    Fault(what);
}
void __throw_out_of_range(const char* what) {
    Fault(what);
}
// The text unformatted: formatting would bring the library's own formatter back.
void __throw_out_of_range_fmt(const char* format, ...) {
    Fault(format);
}
void __throw_runtime_error(const char* what) {
    Fault(what);
}
void __throw_range_error(const char* what) {
    Fault(what);
}
void __throw_overflow_error(const char* what) {
    Fault(what);
}
void __throw_underflow_error(const char* what) {
    Fault(what);
}

} // namespace std
