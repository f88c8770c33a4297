#pragma once
// The one error that ends the run: caught once, in main, and reported on standard error.
#include <stdexcept>

class TRunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
