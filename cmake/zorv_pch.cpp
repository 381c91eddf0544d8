// The precompiled headers of cmake/zorv.cmake are built with this (empty) library.
