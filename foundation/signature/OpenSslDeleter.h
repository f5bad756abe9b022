#pragma once

// What a std::unique_ptr of an OpenSSL object frees it with: the library's own function for that object.
template <typename T, void (*Free)(T*)> struct OpenSslDeleter
{
    void operator()(T* p) const { Free(p); }
};
