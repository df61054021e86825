from typing import Literal, Optional, Tuple, Union, overload

import numpy as np
import numpy.typing as npt

__version__: str

_Array = npt.NDArray[np.float64]
# float64 for a real z, complex128 for a complex one.
_Vectors = Union[npt.NDArray[np.float64], npt.NDArray[np.complex128]]
_Threads = Optional[int]

class SorvenatError(ValueError):
    identifier: str

@overload
def eig(
    d: npt.ArrayLike,
    z: npt.ArrayLike,
    rho: npt.ArrayLike,
    *,
    accurate: bool = ...,
    eigvals_only: Literal[False] = ...,
    threads: _Threads = ...,
) -> Tuple[_Array, _Vectors]: ...
@overload
def eig(
    d: npt.ArrayLike,
    z: npt.ArrayLike,
    rho: npt.ArrayLike,
    *,
    accurate: bool = ...,
    eigvals_only: Literal[True],
    threads: _Threads = ...,
) -> _Array: ...
@overload
def eig(
    d: npt.ArrayLike,
    z: npt.ArrayLike,
    rho: npt.ArrayLike,
    *,
    accurate: bool = ...,
    eigvals_only: bool,
    threads: _Threads = ...,
) -> Union[_Array, Tuple[_Array, _Vectors]]: ...
@overload
def arrow_eig(
    d: npt.ArrayLike,
    z: npt.ArrayLike,
    alpha: npt.ArrayLike,
    *,
    accurate: bool = ...,
    eigvals_only: Literal[False] = ...,
    threads: _Threads = ...,
) -> Tuple[_Array, _Vectors]: ...
@overload
def arrow_eig(
    d: npt.ArrayLike,
    z: npt.ArrayLike,
    alpha: npt.ArrayLike,
    *,
    accurate: bool = ...,
    eigvals_only: Literal[True],
    threads: _Threads = ...,
) -> _Array: ...
@overload
def arrow_eig(
    d: npt.ArrayLike,
    z: npt.ArrayLike,
    alpha: npt.ArrayLike,
    *,
    accurate: bool = ...,
    eigvals_only: bool,
    threads: _Threads = ...,
) -> Union[_Array, Tuple[_Array, _Vectors]]: ...
@overload
def exact(
    d: npt.ArrayLike, z: npt.ArrayLike, rho: npt.ArrayLike, *, eigvals_only: Literal[False] = ...
) -> Tuple[_Array, _Array]: ...
@overload
def exact(
    d: npt.ArrayLike, z: npt.ArrayLike, rho: npt.ArrayLike, *, eigvals_only: Literal[True]
) -> _Array: ...
@overload
def exact(
    d: npt.ArrayLike, z: npt.ArrayLike, rho: npt.ArrayLike, *, eigvals_only: bool
) -> Union[_Array, Tuple[_Array, _Array]]: ...
@overload
def update(
    w0: npt.ArrayLike,
    U0: npt.ArrayLike,
    V: npt.ArrayLike,
    rho: npt.ArrayLike,
    *,
    eigvals_only: Literal[False] = ...,
    threads: _Threads = ...,
) -> Tuple[_Array, _Array]: ...
@overload
def update(
    w0: npt.ArrayLike,
    U0: npt.ArrayLike,
    V: npt.ArrayLike,
    rho: npt.ArrayLike,
    *,
    eigvals_only: Literal[True],
    threads: _Threads = ...,
) -> _Array: ...
@overload
def update(
    w0: npt.ArrayLike,
    U0: npt.ArrayLike,
    V: npt.ArrayLike,
    rho: npt.ArrayLike,
    *,
    eigvals_only: bool,
    threads: _Threads = ...,
) -> Union[_Array, Tuple[_Array, _Array]]: ...
def svd_update(
    U: npt.ArrayLike,
    s: npt.ArrayLike,
    Vh: npt.ArrayLike,
    a: npt.ArrayLike,
    b: npt.ArrayLike,
    *,
    rank: Optional[int] = ...,
    threads: _Threads = ...,
) -> Tuple[_Array, _Array, _Array]: ...
def svd_insert(
    U: npt.ArrayLike,
    s: npt.ArrayLike,
    Vh: npt.ArrayLike,
    x: npt.ArrayLike,
    *,
    axis: int = ...,
    index: Optional[int] = ...,
    rank: Optional[int] = ...,
    threads: _Threads = ...,
) -> Tuple[_Array, _Array, _Array]: ...
def svd_delete(
    U: npt.ArrayLike,
    s: npt.ArrayLike,
    Vh: npt.ArrayLike,
    index: int,
    *,
    axis: int = ...,
    rank: Optional[int] = ...,
    threads: _Threads = ...,
) -> Tuple[_Array, _Array, _Array]: ...
