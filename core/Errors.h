// The program's error classes. Each carries the class name the user never sees but tools and
// tests report, and the message the default error report shows. Graphics code throws them; the
// application's event dispatch catches them in one place.
#pragma once

#include <exception>
#include <string>
#include <utility>

class Exception : public std::exception {
 public:
  Exception(std::string className, std::string message)
      : className_(std::move(className)), message_(std::move(message)) {}

  const std::string& ClassName() const { return className_; }
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string className_;
  std::string message_;
};

#define HEXCOLOR_ERROR_CLASS(Name)                                               \
  class Name : public Exception {                                                \
   public:                                                                       \
    explicit Name(std::string message) : Exception(#Name, std::move(message)) {} \
  }

HEXCOLOR_ERROR_CLASS(EInvalidGraphic);
HEXCOLOR_ERROR_CLASS(EFOpenError);
HEXCOLOR_ERROR_CLASS(EReadError);
HEXCOLOR_ERROR_CLASS(EJPEG);
HEXCOLOR_ERROR_CLASS(GIFException);
HEXCOLOR_ERROR_CLASS(EOutOfMemory);

#undef HEXCOLOR_ERROR_CLASS
