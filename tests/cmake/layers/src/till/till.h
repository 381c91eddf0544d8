/*
 * Declares till(), which needs base() and nothing of the shop.
 */
#pragma once
int till();
