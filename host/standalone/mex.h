// The host operations the plug-ins use, as offered by the standalone host.
//
// The standalone host stands in for a matrix-computing host so that unit tests, fuzzers and
// benchmarks can call plug-in entries without one. It offers the same operations by the same names
// and with the same meaning: column-major double matrices with the real and imaginary parts in
// separate blocks, character arrays, a console, an error exit and the inverse DFT.
// Differences that callers may see: mexErrMsgTxt throws standalone::HostError, and mexPrintf
// appends to a console that tests read (host/standalone/standalone.h).
#pragma once

#include <cstddef>
#include <cstdint>

typedef std::int64_t mwSize;
typedef std::int64_t mwIndex;
// The array type is named mxArray itself, as the host interfaces name theirs, so that Octave's
// own headers (which declare a class mxArray) and this one can meet in one file.
struct mxArray;

// Octave's native entries (host/octave) include Octave's own headers too, whose mxtypes.h
// defines these two with the same names and values; there those stand.
#if !defined(octave_mxtypes_h)
typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;
typedef enum { mxDOUBLE_CLASS = 6 } mxClassID;  // the one class plug-ins create uninitialised
#endif

std::size_t mxGetM(const mxArray* a);
std::size_t mxGetN(const mxArray* a);  // product of every dimension after the first
std::size_t mxGetNumberOfElements(const mxArray* a);
mwSize mxGetNumberOfDimensions(const mxArray* a);
const mwSize* mxGetDimensions(const mxArray* a);
// Gives the array the shape dims (as many elements as it has; returns 1 otherwise, else 0).
int mxSetDimensions(mxArray* a, const mwSize* dims, mwSize ndim);

double* mxGetPr(const mxArray* a);  // the data block, whatever the class
double* mxGetPi(const mxArray* a);  // null unless complex
double mxGetScalar(const mxArray* a);

bool mxIsChar(const mxArray* a);
bool mxIsDouble(const mxArray* a);
bool mxIsComplex(const mxArray* a);
bool mxIsSparse(const mxArray* a);

// Copies at most len - 1 characters and a NUL into buf; returns 1 when the text did not fit
// (or the array holds no text), else 0.
int mxGetString(const mxArray* a, char* buf, mwSize len);

mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity flag);
// A matrix whose every element the plug-in writes itself; here the elements start as NaN, so
// that one the plug-in left unwritten shows.
mxArray* mxCreateUninitNumericMatrix(mwSize m, mwSize n, mxClassID classid, mxComplexity flag);
mxArray* mxCreateString(const char* text);
void mxDestroyArray(mxArray* a);

int mexPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void mexErrMsgTxt(const char* text);
[[noreturn]] void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// The name of the function being called ("" when the host was not told it).
const char* mexFunctionName();

// Only "ifft" is known: the inverse DFT with the 1/n factor, x[k] = 1/n sum_j X[j] e^(+2 pi i
// jk/n), of a column (or row) vector; the result is complex and has the input's shape.
int mexCallMATLAB(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name);
