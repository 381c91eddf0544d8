/*
 * Declares stock(), which depends on rules() and through it base().
 */
#pragma once
int stock();
