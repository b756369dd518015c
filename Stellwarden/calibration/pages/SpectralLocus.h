// The published colour matching functions behind the spectral locus of the chromaticity diagram.
#pragma once

// Samples of the table: 360 nm to 730 nm in 1 nm steps.
inline constexpr int kSpectralLocusPoints = 371;
inline constexpr int kSpectralLocusFirstNm = 360;

// x-bar, y-bar and z-bar of each sample.
extern const double kColorMatching1931[kSpectralLocusPoints][3];
