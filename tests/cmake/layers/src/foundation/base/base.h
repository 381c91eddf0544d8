/*
 * Declares the lowest function of the layers, which takes no arguments.
 */
#pragma once
int base();
