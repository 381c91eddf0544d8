/*
 * Declares screen(), whose value is built on top of rules().
 */
#pragma once
int screen();
