/*
 * Declares rules(), the step between base() and its two callers.
 */
#pragma once
int rules();
