// The one source of the object libraries that make the precompiled headers
// (cmake/quillmark.cmake); it has nothing of its own.
