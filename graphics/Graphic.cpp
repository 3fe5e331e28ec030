#include "graphics/Graphic.h"

#include "core/Errors.h"

void RaiseLoadError(const LoadError& error) {
  switch (error.kind) {
    case ErrorKind::InvalidGraphic:
      throw EInvalidGraphic(error.message);
    case ErrorKind::StreamRead:
      throw EReadError(error.message);
    case ErrorKind::Jpeg:
      throw EJPEG(error.message);
    case ErrorKind::Gif:
      throw GIFException(error.message);
    case ErrorKind::OutOfMemory:
      throw EOutOfMemory(error.message);
  }
  throw Exception("Exception", error.message);
}
