// Placeholder, to be written.
#pragma once
