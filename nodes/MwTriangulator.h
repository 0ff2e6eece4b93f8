// Cuts simple polygons in the plane y = 0 into triangles by clipping
// triangles off a fixed apex. Only x and z of the points are used.
//
// With t(P, Q, R) = (Q.x - P.x)(R.z - P.z) - (Q.z - P.z)(R.x - P.x), a corner
// P, Q, R is convex in the cutter's winding when t(P, Q, R) > 0.
#pragma once

class SoMFInt32;
class SoMFVec3f;

// Cuts every polygon of polygons (point indices, each polygon ended by a
// negative entry) into triangles, written to triangles as faces of three
// indices each followed by -1. Returns 1 when every polygon was cut, 0 when a
// point lies off the plane or an index names no point (triangles is then left
// alone) or when a polygon cannot be cut (triangles then holds the triangles
// cut so far, the rest of that polygon as one face and the polygons not yet
// reached). Degenerate corners (collinear or coincident neighbours) are
// dropped first, polygons of fewer than three corners vanish, and the
// triangles cut off a polygon are appended at the end of the list while its
// last triangle stays where the polygon stood.
int triangulatePolygons(const SoMFVec3f &points, const SoMFInt32 &polygons, SoMFInt32 &triangles);

// 1 when the count entries of list starting at first run in the cutter's winding.
int hasPositiveWinding(const SoMFVec3f &points, const SoMFInt32 &list, int first, int count);

// 1 when point p lies strictly inside the triangle of points a, b, c (more than
// 1e-7 off every edge, in the cutter's winding).
int isPointInTriangle(const SoMFVec3f &points, int p, int a, int b, int c);

// 0 when the segment from point a to point b crosses the segment from point c
// to point d at interior points of both, 1 otherwise (parallel segments, shared
// end points and touches near an end do not cross).
int segmentsCross(const SoMFVec3f &points, int a, int b, int c, int d);
