// Writes a generated FCPXML document: generate-document OUT [small|medium|large|match|compound|dense]
#include "documentgenerator.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::cerr << "usage: generate-document OUT [small|medium|large|match|compound|dense]\n";
        return 2;
    }
    Quorvane::GeneratedDocumentShape shape;
    const char *size = argc > 2 ? argv[2] : "large";
    if (std::strcmp(size, "small") == 0) {
        shape = { 40, 200, 200, 1000, 2800, 1 };
    } else if (std::strcmp(size, "medium") == 0) {
        shape = { 40, 2000, 2000, 6000, 2800, 1 };
    } else if (std::strcmp(size, "large") == 0) {
        shape = { 40, 10000, 10000, 60000, 2800, 1 };
    } else if (std::strcmp(size, "match") == 0) {
        shape = { 40, 20000, 20000, 20000, 16, 1 };
    } else if (std::strcmp(size, "dense") == 0) {
        // About 100 MB with more attributes per clip and deep nesting: short bookmarks, many
        // clips, 5,000 compound clips each nesting the one before.
        shape = { 40, 10000, 10000, 150000, 200, 1 };
        shape.compoundClips = 5000;
        shape.extraAttributes = 8;
    } else if (std::strcmp(size, "compound") == 0) {
        shape = { 40, 2000, 2000, 6000, 16, 1 };
        shape.compoundClips = 2000;
    } else {
        std::cerr << "unknown size " << size << "\n";
        return 2;
    }
    std::ofstream(argv[1], std::ios::binary) << Quorvane::generateDocument(shape);
    return 0;
}
